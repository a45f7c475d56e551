/*
 * Gives the internal state and the outputs of a set of nodes places in one bit vector, and runs
 * the nodes' hooks over it. The constructor fixes the order and the offsets, then powers on,
 * releases the resets and evaluates. A node's input offset is its driver's output offset, so
 * values pass between nodes without being copied. After setInput, setReset or clockEdge, the logic
 * is out of date until evaluate runs.
 */
#include "tsvl/hlim/support/HookEvaluator.h"

#include "tsvl/hlim/Clock.h"
#include "tsvl/hlim/TopologicalSort.h"
#include "tsvl/hlim/coreNodes/Node_Pin.h"
#include "tsvl/state/support/StateText.h"

namespace tsvl::test {

using namespace hlim;

namespace {

bool isAlias(const BaseNode* node) {
    return isNode<Node_Signal>(node) || isNode<Node_ExportOverride>(node);
}

/// What decides the output's value at power-on: registers do not depend on their inputs then.
Subnet findStaticCone(NodePort output) {
    Subnet cone;
    for (std::vector<BaseNode*> open{output.node}; !open.empty();) {
        BaseNode* node = open.back();
        open.pop_back();
        if (!node || cone.contains(node))
            continue;
        cone.add(node);
        // An alias takes its value from input 0, as in findOffset, so its other inputs do not
        // matter.
        const size_t numFollowed = node->is<Node_Register>() ? 0 : isAlias(node) ? 1 : node->getNumInputPorts();
        for (size_t i = 0; i < numFollowed; ++i)
            open.push_back(node->getDriver(i).node);
    }
    return cone;
}

} // namespace

HookEvaluator::HookEvaluator(Circuit& circuit) : HookEvaluator(Subnet::all(circuit)) {}

HookEvaluator::HookEvaluator(const Subnet& nodes) {
    TopologicalSort sorter;
    for (const BaseNode* node : sorter.sort(nodes)) {
        if (isAlias(node))
            continue;
        node->assertValidity();
        m_order.push_back(node);
        Offsets& offsets = m_offsets[node];
        for (const size_t width : node->getInternalStateSizes())
            offsets.internal.push_back(allocate(width));
        for (size_t i = 0; i < node->getNumOutputPorts(); ++i)
            offsets.outputs.push_back(allocate(node->getOutputConnectionType(i).width));
    }
    // A second pass, as a driver or a state's owner may come later in the order, such as around a
    // loop through a register. Referenced states go behind the node's own, so index still finds an
    // owner's state after the owner has had references added.
    for (auto& [node, offsets] : m_offsets) {
        for (const auto& [owner, index] : node->getReferencedInternalStateSizes())
            offsets.internal.push_back(m_offsets.at(owner).internal.at(index));
        for (size_t i = 0; i < node->getNumInputPorts(); ++i)
            offsets.inputs.push_back(findOffset(node->getDriver(i)));
    }
    powerOn();
    setReset(false);
    evaluate();
}

size_t HookEvaluator::allocate(size_t width) {
    // A narrow value lies in the middle of its word, to show up hooks that count on alignment.
    const size_t offset = m_stateSize + (width < 64 ? (64 - width) / 2 : 0);
    // 4 bits lie at 30 to 33 of one word, 64 bits take two words, and width 0 still takes one, so
    // no two values share a word.
    m_stateSize += 64 * (width / 64 + 1);
    return offset;
}

size_t HookEvaluator::findOffset(NodePort output) const {
    while (isAlias(output.node))
        output = output.node->getNonSignalDriver(0);
    // A driver outside the chosen nodes counts as unconnected, just like a missing one.
    const auto found = m_offsets.find(output.node);
    return found == m_offsets.end() ? UNCONNECTED_OFFSET : found->second.outputs.at(output.port);
}

void HookEvaluator::powerOn() {
    m_state = sim::BitVectorState(m_stateSize);
    for (const BaseNode* node : m_order) {
        const Offsets& offsets = m_offsets.at(node);
        node->simulatePowerOn(m_callbacks, m_state, offsets.internal.data(), offsets.outputs.data(), *this);
    }
}

void HookEvaluator::forEachClockSlot(const std::function<void(const BaseNode&, const Offsets&, size_t)>& action) const {
    for (const BaseNode* node : m_order)
        for (size_t slot = 0; slot < node->getClocks().size(); ++slot)
            if (node->getClocks()[slot])
                action(*node, m_offsets.at(node), slot);
}

void HookEvaluator::setReset(bool asserted) {
    forEachClockSlot([&](const BaseNode& node, const Offsets& offsets, size_t slot) {
        // The hook takes the pin's level: releasing a reset that is active low gives false ==
        // false, so true for high.
        const bool activeHigh = node.getClocks()[slot]->getRegAttribs().resetActive == RegisterAttributes::Active::HIGH;
        node.simulateResetChange(m_callbacks, m_state, offsets.internal.data(), offsets.outputs.data(), slot,
                                 asserted == activeHigh, *this);
    });
}

void HookEvaluator::setInput(const BaseNode* pin, const sim::BitVectorState& value) {
    TSVL_CHECK(isNode<Node_Pin>(pin));
    nodeCast<Node_Pin>(pin)->setState(m_state, m_offsets.at(pin).internal.data(), value);
}

void HookEvaluator::evaluate() {
    for (const BaseNode* node : m_order) {
        const Offsets& offsets = m_offsets.at(node);
        node->simulateEvaluate(m_callbacks, m_state, offsets.internal.data(), offsets.inputs.data(),
                               offsets.outputs.data());
    }
}

void HookEvaluator::clockEdge(const std::function<bool(const Clock&)>& isActive) {
    // simulateAdvance gets no input offsets: it works from what the last evaluate left in the
    // state, so a register does not take another's new output on the same edge.
    forEachClockSlot([&](const BaseNode& node, const Offsets& offsets, size_t slot) {
        if (!isActive || isActive(*node.getClocks()[slot]))
            node.simulateAdvance(m_callbacks, m_state, offsets.internal.data(), offsets.outputs.data(), slot, *this);
    });
}

void HookEvaluator::commit(sim::SimulatorCallbacks& callbacks) {
    for (const BaseNode* node : m_order) {
        const Offsets& offsets = m_offsets.at(node);
        node->simulateCommit(callbacks, m_state, offsets.internal.data(), offsets.inputs.data());
    }
}

void HookEvaluator::cycle() {
    evaluate();
    clockEdge();
    evaluate();
}

sim::BitVectorState HookEvaluator::getValue(NodePort output) const {
    const size_t offset = findOffset(output);
    const size_t width = getOutputWidth(output);
    return offset == UNCONNECTED_OFFSET ? sim::BitVectorState(width) : m_state.extract(offset, width);
}

sim::BitVectorState HookEvaluator::getValue(const Node_Pin* outputPin) const {
    const NodePort driver = outputPin->getDriver(0);
    return driver.node ? getValue(driver) : sim::BitVectorState(outputPin->getConnectionType().width);
}

std::string HookEvaluator::getText(NodePort output) const {
    return stateToText(getValue(output));
}

// Only for a node's own states: referenced ones have an offset but no entry in
// getInternalStateSizes, and at throws for them.
sim::BitVectorState HookEvaluator::getInternalState(const BaseNode* node, size_t index) const {
    return m_state.extract(m_offsets.at(node).internal.at(index), node->getInternalStateSizes().at(index));
}

// Pins in the cone stay undefined here, as nobody sets them. A register in the cone may ask for
// its own reset value in turn, which nests another evaluator. The entry is kept for later calls,
// and the reference stays valid as the map grows.
const sim::BitVectorState& HookEvaluator::getResetValue(NodePort driver) {
    if (!m_resetValues.contains(driver))
        m_resetValues.emplace(driver, HookEvaluator(findStaticCone(driver)).getValue(driver));
    return m_resetValues.at(driver);
}

} // namespace tsvl::test
