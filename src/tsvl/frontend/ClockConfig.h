#pragma once

#include "tsvl/frontend/ClockFrequency.h"
#include "tsvl/hlim/Attributes.h"
#include "tsvl/hlim/Clock.h"
#include "tsvl/hlim/ClockRational.h"

#include <iosfwd>
#include <optional>
#include <string>

namespace tsvl {

namespace utils {
class YamlConfigTree;
}

/// The settings of a clock. What is left empty keeps its default, or for a derived clock the parent's setting.
struct ClockConfig {
    using TriggerEvent = hlim::Clock::TriggerEvent;
    using ResetType = hlim::RegisterAttributes::ResetType;
    using Active = hlim::RegisterAttributes::Active;
    using UsageType = hlim::RegisterAttributes::UsageType;

    /// Reads one entry of the "clocks" section: a period or frequency, or a map of settings.
    void loadConfig(const utils::YamlConfigTree& config);
    /// What `loadConfig` reads of a map, and all that it looks up there.
    [[nodiscard]] static utils::ConfigKeys configKeys();

    /// In Hz, for root clocks.
    std::optional<hlim::ClockRational> m_absoluteFrequency{};
    /// Where the configuration gives `m_absoluteFrequency`, for errors.
    std::string m_absoluteFrequencyPlace{};
    /// Relative to the parent, for derived clocks.
    std::optional<hlim::ClockRational> m_frequencyMultiplier{};
    std::optional<std::string> m_name{};
    std::optional<std::string> m_resetName{};
    std::optional<TriggerEvent> m_triggerEvent{};
    /// Where the configuration gives `m_triggerEvent`, for errors.
    std::string m_triggerEventPlace{};
    std::optional<bool> m_phaseSynchronousWithParent{};
    /// Also holds for memories, unless they have a setting of their own.
    std::optional<ResetType> m_resetType{};
    std::optional<ResetType> m_memoryResetType{};
    /// Also holds for memories, unless they have a setting of their own.
    std::optional<bool> m_initializeRegs{};
    std::optional<bool> m_initializeMemory{};
    std::optional<Active> m_resetActive{};
    std::optional<UsageType> m_registerResetPinUsage{};
    std::optional<UsageType> m_registerEnablePinUsage{};
    hlim::Attributes m_attributes{};
};

/// The name and the settings that are given, on one line.
std::ostream& operator<<(std::ostream& stream, const ClockConfig& config);

} // namespace tsvl
