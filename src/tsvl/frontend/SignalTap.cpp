/*
 * Creates signal tap nodes that report during simulation, and wires their trigger conditions. The
 * free functions pick a level and a polarity, then hand back a builder to which message parts can
 * be streamed. Conditions go through setTrigger, which first combines them with the clock's reset
 * so that the tap stays silent in reset. A trigger must be set before other inputs are added,
 * because it has to occupy input 0.
 */
#include "tsvl/frontend/SignalTap.h"

#include "tsvl/frontend/Clock.h"
#include "tsvl/frontend/ConditionalScope.h"
#include "tsvl/frontend/DesignScope.h"
#include "tsvl/frontend/NodeBuilders.h"
#include "tsvl/hlim/Clock.h"
#include "tsvl/hlim/coreNodes/Node_ClkRst2Signal.h"
#include "tsvl/utils/Exceptions.h"

namespace tsvl {

using hlim::Node_Logic;
using hlim::Node_SignalTap;

namespace {

/// `condition`, held at `quietLevel` while the current clock, if there is one, is in reset.
hlim::NodePort maskDuringReset(hlim::NodePort condition, bool quietLevel) {
    using hlim::RegisterAttributes;

    hlim::Clock* clock = ClockScope::get() ? ClockScope::getClk().getClk() : nullptr;
    if (!clock || clock->getRegAttribs().resetType == RegisterAttributes::ResetType::NONE)
        return condition;

    auto* resetLine = DesignScope::createNode<hlim::Node_ClkRst2Signal>();
    resetLine->setClock(clock);
    hlim::NodePort mask{resetLine, 0};
    const bool levelInReset = clock->getRegAttribs().resetActive == RegisterAttributes::Active::HIGH;
    // The mask must sit at the quiet level in reset and at the opposite level otherwise. For an
    // active-high reset, an assertion (quiet at 1) gives condition OR reset, while a warning
    // (quiet at 0) gives condition AND NOT reset.
    if (levelInReset != quietLevel)
        mask = makeLogicNode(Node_Logic::NOT, mask);
    return makeLogicNode(quietLevel ? Node_Logic::OR : Node_Logic::AND, condition, mask);
}

SignalTapBuilder tapIf(Node_SignalTap::Level level, const Bit& condition) {
    SignalTapBuilder tap(level);
    tap.triggerIf(condition);
    return tap;
}

} // namespace

SignalTapBuilder::SignalTapBuilder(Node_SignalTap::Level level) : m_node(DesignScope::createNode<Node_SignalTap>()) {
    m_node->setLevel(level);
}

void SignalTapBuilder::triggerIf(const Bit& condition) {
    setTrigger(condition, Node_SignalTap::TRIG_FIRST_INPUT_HIGH);
}

void SignalTapBuilder::triggerIfNot(const Bit& condition) {
    setTrigger(condition, Node_SignalTap::TRIG_FIRST_INPUT_LOW);
}

void SignalTapBuilder::setTrigger(const Bit& condition, Node_SignalTap::Trigger trigger) {
    TSVL_CHECK(m_node->getNumInputPorts() == 0, "Condition must be the first input to signal tap!");
    addInput(maskDuringReset(condition.readPort(), trigger == Node_SignalTap::TRIG_FIRST_INPUT_LOW));
    m_node->setTrigger(trigger);
}

size_t SignalTapBuilder::addInput(hlim::NodePort driver) {
    // Adding the same driver twice gives the same index. For the trigger, the driver compared is
    // the masked condition, which can differ from the raw one.
    for (size_t input = 0; input < m_node->getNumInputPorts(); ++input)
        if (m_node->getDriver(input) == driver)
            return input;
    return m_node->addInput(driver);
}

SignalTapBuilder& SignalTapBuilder::operator<<(std::string text) {
    m_node->addMessagePart(std::move(text));
    return *this;
}

SignalTapBuilder assertTap(const Bit& condition) {
    SignalTapBuilder tap(Node_SignalTap::LVL_ASSERT);
    tap.triggerIfNot(condition);
    return tap;
}

SignalTapBuilder warnTap(const Bit& condition) {
    return tapIf(Node_SignalTap::LVL_WARN, condition);
}

SignalTapBuilder debugTap(const Bit& condition) {
    return tapIf(Node_SignalTap::LVL_DEBUG, condition);
}

SignalTapBuilder debugTap() {
    const ConditionalScope* scope = ConditionalScope::get();
    // Outside a conditional scope there is nothing to trigger on, so the tap gets no condition.
    return scope ? debugTap(Bit(SignalReadPort(scope->getFullCondition()))) : debugTapAlways();
}

SignalTapBuilder debugTapAlways() {
    return SignalTapBuilder(Node_SignalTap::LVL_DEBUG);
}

} // namespace tsvl
