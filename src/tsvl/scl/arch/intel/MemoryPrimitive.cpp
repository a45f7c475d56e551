#include "tsvl/scl/arch/intel/MemoryPrimitive.h"

#include "tsvl/utils/Exceptions.h"

#include <array>

namespace tsvl::scl::arch::intel {

namespace {

struct RdwTexts {
    std::string_view port;
    std::string_view mixedPorts;
};

/// By RDWBehavior.
constexpr std::array<RdwTexts, 4> RDW_TEXTS{{{"DONT_CARE", "DONT_CARE"},
                                             {"OLD_DATA", "OLD_DATA"},
                                             {"CONSTRAINED_DONT_CARE", "CONSTRAINED_DONT_CARE"},
                                             {"NEW_DATA_NO_NBE_READ", "NEW_DATA"}}};

} // namespace

void MemoryPrimitive::setupMixedPortRdw(RDWBehavior rdw) {
    if (const auto index = static_cast<size_t>(rdw); index < RDW_TEXTS.size())
        setGeneric("read_during_write_mode_mixed_ports", RDW_TEXTS[index].mixedPorts);
}

std::string_view MemoryPrimitive::portRdwText(RDWBehavior rdw) {
    const auto index = static_cast<size_t>(rdw);
    if (index >= RDW_TEXTS.size())
        TSVL_FAIL("Unhandled case!");
    return RDW_TEXTS[index].port;
}

} // namespace tsvl::scl::arch::intel
