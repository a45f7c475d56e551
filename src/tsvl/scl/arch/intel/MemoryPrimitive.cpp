/*
 * Translates read-during-write behaviour into the texts of Intel's memory generics, with separate
 * tables for one port and for two.
 */
#include "tsvl/scl/arch/intel/MemoryPrimitive.h"

#include <array>

namespace tsvl::scl::arch::intel {

namespace {

/// Both by RDWBehavior.
constexpr std::array PORT_RDW_TEXTS{"DONT_CARE", "OLD_DATA", "CONSTRAINED_DONT_CARE", "NEW_DATA_NO_NBE_READ"};
// The entries must stay in the order of RDWBehavior, whose value is the index; NEW_DATA is 3 and
// picks the last.
constexpr std::array MIXED_PORT_RDW_TEXTS{"DONT_CARE", "OLD_DATA", "CONSTRAINED_DONT_CARE", "NEW_DATA"};

} // namespace

void MemoryPrimitive::setupMixedPortRdw(RDWBehavior rdw) {
    // A value beyond the table leaves the generic unset.
    if (const auto index = static_cast<size_t>(rdw); index < MIXED_PORT_RDW_TEXTS.size())
        setGeneric("read_during_write_mode_mixed_ports", MIXED_PORT_RDW_TEXTS[index]);
}

std::string_view MemoryPrimitive::portRdwText(RDWBehavior rdw) {
    return textOf(PORT_RDW_TEXTS, rdw);
}

} // namespace tsvl::scl::arch::intel
