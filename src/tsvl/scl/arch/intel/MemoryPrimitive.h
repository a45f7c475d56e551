#pragma once

#include "tsvl/scl/arch/general/VendorPrimitive.h"

namespace tsvl::scl::arch::intel {

inline constexpr std::string_view MEMORY_LIBRARY = "altera_mf";
inline constexpr std::string_view MEMORY_PACKAGE = "altera_mf_components";

/// What a read returns when its word is written in the same cycle.
enum class RDWBehavior : uint32_t { DONT_CARE, OLD_DATA, CONSTRAINED_DONT_CARE, NEW_DATA };

/// The generics that Intel's memory components have in common.
class MemoryPrimitive : public VendorPrimitive {
public:
    void setupRamType(std::string_view name) { setGeneric("ram_block_type", name); }
    void setupDeviceFamily(std::string_view family) { setGeneric("intended_device_family", family); }
    /// For a read and a write on different ports.
    void setupMixedPortRdw(RDWBehavior rdw);

    /// The value of the generic for a read and a write on the same port.
    [[nodiscard]] static std::string_view portRdwText(RDWBehavior rdw);

protected:
    using VendorPrimitive::VendorPrimitive;

    /// Names the clock of a register stage, or says that there is none.
    void setRegisterGeneric(const std::string& name, bool isRegistered, std::string_view clock) {
        setGeneric(name, isRegistered ? clock : "UNREGISTERED");
    }
};

} // namespace tsvl::scl::arch::intel
