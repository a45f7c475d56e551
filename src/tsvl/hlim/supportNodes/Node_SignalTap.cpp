/*
 * Reports a message in simulation when its condition holds. Inputs are appended one by one, and
 * message parts refer to them by index; input 0 is also the condition unless the trigger is
 * TRIG_ALWAYS. A commit checks level and condition first, and only then composes the text and
 * passes it to the callback for the level.
 */
#include "tsvl/hlim/supportNodes/Node_SignalTap.h"

#include "tsvl/state/BitVectorState.h"
#include "tsvl/state/SimulatorCallbacks.h"

#include <sstream>

namespace tsvl::hlim {

// The condition has to be added first, as the trigger looks at input 0.
size_t Node_SignalTap::addInput(NodePort driver) {
    const size_t inputPort = getNumInputPorts();
    resizeInputs(inputPort + 1);
    connectInput(inputPort, driver);
    return inputPort;
}

void Node_SignalTap::addMessagePart(MessagePart part) {
    m_messageParts.push_back(std::move(part));
}

std::string Node_SignalTap::getTypeName() const {
    // Indexed by the level, so the order must match that enum; `at` throws for a level beyond the
    // last name.
    constexpr std::array names{"sig_tap_assert", "sig_tap_warn", "sig_tap_debug", "sig_tap"};
    return names.at(m_level);
}

std::string Node_SignalTap::getInputName(size_t inputPort) const {
    return inputPort == 0 && m_trigger != TRIG_ALWAYS ? "trigger" : "input_" + std::to_string(inputPort);
}

std::unique_ptr<BaseNode> Node_SignalTap::cloneUnconnected() const {
    auto clone = makeClone();
    clone->m_level = m_level;
    clone->m_trigger = m_trigger;
    clone->m_messageParts = m_messageParts;
    return clone;
}

void Node_SignalTap::simulateCommit(sim::SimulatorCallbacks& callbacks, sim::BitVectorState& state, const size_t*,
                                    const size_t* inputOffsets) const {
    if (m_level == LVL_SILENT || !isTriggered(state, inputOffsets))
        return;

    std::string message = composeMessage(state, inputOffsets);
    if (m_level == LVL_ASSERT)
        callbacks.onAssert(this, std::move(message));
    else if (m_level == LVL_WARN)
        callbacks.onWarning(this, std::move(message));
    else
        callbacks.onDebugMessage(this, std::move(message));
}

bool Node_SignalTap::isTriggered(const sim::BitVectorState& state, const size_t* inputOffsets) const {
    if (m_trigger == TRIG_ALWAYS)
        return true;
    TSVL_CHECK(getNumInputPorts() > 0, "Missing condition input signal!");
    // A condition that nothing drives counts as met.
    if (inputOffsets[0] == UNCONNECTED_OFFSET)
        return true;

    // Signals have the type of their source, so there is no need to walk to it at every commit.
    const ConnectionType& conditionType = getDriverConnType(0);
    TSVL_CHECK(conditionType.width == 1, "Condition must be 1 bit!");
    // An undefined condition triggers as well. A defined 1 triggers with TRIG_FIRST_INPUT_HIGH, a
    // defined 0 with the opposite setting.
    return !state.get(sim::DefaultConfig::DEFINED, inputOffsets[0]) ||
           state.get(sim::DefaultConfig::VALUE, inputOffsets[0]) == (m_trigger == TRIG_FIRST_INPUT_HIGH);
}

std::string Node_SignalTap::composeMessage(const sim::BitVectorState& state, const size_t* inputOffsets) const {
    std::ostringstream message;
    for (const MessagePart& part : m_messageParts) {
        if (const auto* text = std::get_if<std::string>(&part)) {
            message << *text;
            continue;
        }
        const size_t input = std::get<SignalPart>(part).inputIdx;
        // Looks past signal nodes, since a signal that nothing drives counts as unconnected too.
        const NodePort driver = getNonSignalDriver(input);
        if (!driver.node || inputOffsets[input] == UNCONNECTED_OFFSET)
            message << "UNCONNECTED";
        else
            message << state.extract(inputOffsets[input], getOutputWidth(driver));
    }
    // Moving the stream lets `str` hand over its buffer instead of copying it.
    return std::move(message).str();
}

} // namespace tsvl::hlim
