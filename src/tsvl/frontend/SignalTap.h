#pragma once

#include "tsvl/frontend/Bit.h"
#include "tsvl/hlim/supportNodes/Node_SignalTap.h"

#include <string>

/// Checks and messages that exist in simulation: `assertTap(!overflow) << "counter overflowed";`
namespace tsvl {

/// Wires one tap, which stays in the circuit when the builder ends.
class SignalTapBuilder {
public:
    explicit SignalTapBuilder(hlim::Node_SignalTap::Level level);

    /// The trigger must be the tap's first input. It is silent while the current clock is in reset.
    void triggerIf(const Bit& condition);
    void triggerIfNot(const Bit& condition);

    /// Returns the index of the input that `driver` feeds, which is new unless it feeds one already.
    size_t addInput(hlim::NodePort driver);

    SignalTapBuilder& operator<<(std::string text);

private:
    void setTrigger(const Bit& condition, hlim::Node_SignalTap::Trigger trigger);

    hlim::CountedNodeHandle<hlim::Node_SignalTap> m_node;
};

/// Reports while the condition is 0.
SignalTapBuilder assertTap(const Bit& condition);
/// These two report while the condition is 1.
SignalTapBuilder warnTap(const Bit& condition);
SignalTapBuilder debugTap(const Bit& condition);
/// Reports while the enclosing conditional scopes hold.
SignalTapBuilder debugTap();
SignalTapBuilder debugTapAlways();

} // namespace tsvl
