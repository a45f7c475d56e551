#pragma once

#include "tsvl/export/vhdl/NamespaceScope.h"
#include "tsvl/hlim/Clock.h"
#include "tsvl/hlim/NodeKind.h"

#include <string>

namespace tsvl::vhdl {

/// What the registers of one clocked process have in common.
///
/// The pin sources only give the names. Edge, reset type and reset level are those of the register's own clock, which
/// may share a pin with a clock that reads it the other way round.
struct RegisterConfig {
    using ResetType = hlim::RegisterAttributes::ResetType;

    const hlim::Clock* clock;
    const hlim::Clock* reset; ///< Null for a register that is never reset.
    hlim::Clock::TriggerEvent triggerEvent;
    ResetType resetType;
    bool resetHighActive;

    [[nodiscard]] static RegisterConfig of(const hlim::Node_Register& reg);
    /// For storage that is never reset.
    [[nodiscard]] static RegisterConfig withoutReset(const hlim::Clock* ownClock);

    bool operator<(const RegisterConfig& other) const;

    [[nodiscard]] bool hasReset(ResetType type) const { return reset && resetType == type; }
    /// "rising_edge(clk)"
    [[nodiscard]] std::string edgeCondition(const NamespaceScope& scope) const;
    /// "reset = '1'"
    [[nodiscard]] std::string resetCondition(const NamespaceScope& scope) const;
};

/// The register's reset value; null without one, a design error if it is no constant.
[[nodiscard]] const hlim::Node_Constant* findResetValue(const hlim::Node_Register& reg);

/// " := " and the power-on value if `port` is the output of a register that has one, else nothing.
[[nodiscard]] std::string formatInitialValue(hlim::NodePort port, VHDLDataType dataType);

} // namespace tsvl::vhdl
