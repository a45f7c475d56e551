#pragma once

#include "tsvl/config/ConfigKeys.h"
#include "tsvl/utils/Enumeration.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace tsvl::utils {
class YamlConfigTree;
}

namespace tsvl::hlim {

/// A synthesis attribute as VHDL text: a string value carries its quotes.
struct AttributeValue {
    std::string type;
    std::string value;

    bool operator==(const AttributeValue&) const = default;
};

/// The part that all attribute sets share: what the user asks of the tools directly.
struct Attributes {
    /// The vendor name of the attributes that are meant for every tool.
    static constexpr const char* ALL_VENDORS = "all";

    /// By vendor or tool, then by attribute name.
    std::map<std::string, std::map<std::string, AttributeValue>> userDefinedVendorAttributes;

    /// Adds, for all vendors, each entry of a map `name: text` or `name: {type: ..., value: ...}`. An entry that would
    /// not be valid VHDL is a design error.
    void loadConfig(const utils::YamlConfigTree& config);
    /// What `loadConfig` reads, and all that it looks up.
    [[nodiscard]] static utils::ConfigKeys configKeys();

    /// Takes over the attributes of `other`, which replace those of the same vendor and name.
    void fuseWith(const Attributes& other);
};

/// How the registers and memories of one clock are built.
struct RegisterAttributes : Attributes {
    enum class ResetType { SYNCHRONOUS, ASYNCHRONOUS, NONE };
    enum class Active { LOW, HIGH };
    /// Whether the tool may use a dedicated pin of the flip-flop.
    enum class UsageType { DONT_CARE, USE, DONT_USE };

    ResetType resetType = ResetType::SYNCHRONOUS;
    ResetType memoryResetType = ResetType::SYNCHRONOUS;
    bool initializeRegs = true; ///< Registers power on with their reset value.
    bool initializeMemory = true;
    Active resetActive = Active::HIGH;
    UsageType registerResetPinUsage = UsageType::DONT_CARE;
    UsageType registerEnablePinUsage = UsageType::DONT_CARE;
};

/// Synthesis hints for one signal. An unset member states no wish either way.
struct SignalAttributes : Attributes {
    std::optional<uint64_t> maxFanout;
    std::optional<bool> clockDomainCrossing;
    std::optional<bool> allowMerging;

    /// Whatever `other` sets replaces what this set holds.
    void fuseWith(const SignalAttributes& other);
};

/// Timing constraints on the path between two signals.
struct PathAttributes : Attributes {
    uint64_t multiCycle = 0; ///< 0 for an ordinary path.
    bool falsePath = false;
};

struct MemoryAttributes : Attributes {
    bool noConflicts = false; ///< Accesses within one cycle need no order.
};

} // namespace tsvl::hlim

template<>
struct tsvl::utils::EnumNames<tsvl::hlim::RegisterAttributes::ResetType> {
    static constexpr std::string_view typeName = "tsvl::hlim::RegisterAttributes::ResetType";
    static constexpr std::array names{"SYNCHRONOUS", "ASYNCHRONOUS", "NONE"};
};

template<>
struct tsvl::utils::EnumNames<tsvl::hlim::RegisterAttributes::Active> {
    static constexpr std::string_view typeName = "tsvl::hlim::RegisterAttributes::Active";
    static constexpr std::array names{"LOW", "HIGH"};
};
