/*
 * Implements what graph nodes share: their place in a group, their clock slots, reference
 * counting, and defaults for simulation, naming and delay estimation. Groups and clocks point back
 * at the node, so each change here updates both sides, and the destructor undoes these links
 * before the node goes.
 */
#include "tsvl/hlim/Node.h"

#include "tsvl/hlim/Clock.h"
#include "tsvl/hlim/NodeGroup.h"
#include "tsvl/hlim/SignalDelay.h"
#include "tsvl/utils/Exceptions.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>

namespace tsvl::hlim {

BaseNode::BaseNode(NodeKind kind, size_t numInputs, size_t numOutputs) : m_kind(kind) {
    resizeInputs(numInputs);
    resizeOutputs(numOutputs);
}

// The copy gets as many clock slots as the prototype, all null. Group, id, reference count and
// indices start from their defaults instead of being copied.
BaseNode::BaseNode(const BaseNode& prototype)
    : NodeIO(prototype), CreationSerial(prototype), m_kind(prototype.m_kind),
      m_nameIsInferred(prototype.m_nameIsInferred), m_name(prototype.m_name), m_comment(prototype.m_comment),
      m_stackTrace(prototype.m_stackTrace), m_clocks(prototype.m_clocks.size()) {
    TSVL_CHECK(prototype.isOrphaned() && prototype.isCombinatorial(), "A prototype must have no connections or clocks");
}

BaseNode::~BaseNode() {
    if (isReferenced()) {
        // A destructor cannot throw, so the failed check is told here and ends the process.
        std::cerr << utils::describeInternalFailure("m_refCounter == 0") << '\n';
        std::exit(EXIT_FAILURE);
    }
    // The group holds a plain pointer to this node, and each attached clock an entry for it, so
    // both are withdrawn while the node still exists.
    moveToGroup(nullptr);
    resizeClocks(0);
    resizeInputs(0);
    resizeOutputs(0);
}

void BaseNode::setName(std::string name) {
    m_name = std::move(name);
    m_nameIsInferred = false;
}

void BaseNode::setInferredName(std::string name) {
    m_name = std::move(name);
    m_nameIsInferred = true;
}

void BaseNode::moveToGroup(NodeGroup* group) {
    if (group == m_nodeGroup)
        return;
    if (m_nodeGroup) {
        std::vector<BaseNode*>& members = m_nodeGroup->m_nodes;
        // Filling the gap with the last member avoids a search and a shift. Removing A from [A, B,
        // C] gives C index 0 and leaves [C, B]. If the node is itself last, both assignments
        // change nothing and pop_back removes it.
        members.back()->m_indexInGroup = m_indexInGroup;
        members[m_indexInGroup] = members.back();
        members.pop_back();
    }
    m_nodeGroup = group;
    if (group) {
        m_indexInGroup = group->m_nodes.size();
        group->m_nodes.push_back(this);
    }
}

void BaseNode::attachClock(Clock* clock, size_t slot) {
    TSVL_CHECK(slot < m_clocks.size());
    if (m_clocks[slot] == clock)
        return;
    // The old clock has to drop its entry for this slot before the slot is overwritten, since the
    // slot is what leads to that clock.
    detachClock(slot);
    m_clocks[slot] = clock;
    if (clock)
        clock->addClockedNode({this, slot});
}

// Does nothing on an empty slot. The slot index is not checked here, so callers must pass one
// below the slot count.
void BaseNode::detachClock(size_t slot) {
    if (Clock* clock = std::exchange(m_clocks[slot], nullptr))
        clock->removeClockedNode({this, slot});
}

void BaseNode::resizeClocks(size_t count) {
    // Shrinking the vector alone would leave the clocks with entries for slots that no longer
    // exist.
    for (size_t slot = count; slot < m_clocks.size(); ++slot)
        detachClock(slot);
    m_clocks.resize(count);
}

void BaseNode::releaseReference() {
    // At zero the unsigned counter would wrap around, and the node would count as referenced.
    TSVL_CHECK(m_refCounter > 0);
    --m_refCounter;
}

// The simulation hooks do nothing by default, so a node class overrides just those it takes part
// in.
void BaseNode::simulatePowerOn(sim::SimulatorCallbacks&, sim::BitVectorState&, const size_t*, const size_t*,
                               ResetValueSource&) const {}

void BaseNode::simulateResetChange(sim::SimulatorCallbacks&, sim::BitVectorState&, const size_t*, const size_t*, size_t,
                                   bool, ResetValueSource&) const {}

void BaseNode::simulateEvaluate(sim::SimulatorCallbacks&, sim::BitVectorState&, const size_t*, const size_t*,
                                const size_t*) const {}

void BaseNode::simulateAdvance(sim::SimulatorCallbacks&, sim::BitVectorState&, const size_t*, const size_t*, size_t,
                               ResetValueSource&) const {}

void BaseNode::simulateCommit(sim::SimulatorCallbacks&, sim::BitVectorState&, const size_t*, const size_t*) const {}

bool BaseNode::isCombinatorial() const {
    // Also true for a node without any clock slots.
    return std::ranges::all_of(m_clocks, [](const Clock* clock) { return !clock; });
}

// Drivers named "a" and "b" give "a_b". Dependency inputs are skipped, but a single unconnected
// input or unnamed driver makes the whole result empty, as does having no inputs.
std::string BaseNode::attemptInferOutputName(size_t) const {
    std::string name;
    for (size_t input = 0; input < getNumInputPorts(); ++input) {
        const NodePort driver = getDriver(input);
        if (driver.node && outputIsDependency(driver))
            continue;
        if (!driver.node || driver.node->getName().empty())
            return {};
        if (!name.empty())
            name += '_';
        name += driver.node->getName();
    }
    return name;
}

void BaseNode::estimateSignalDelay(SignalDelay&) {
    // A node class with outputs must override this, or the check fails when delays are estimated.
    TSVL_CHECK(getNumOutputPorts() == 0, "estimateSignalDelay not implemented for node type " + getTypeName());
}

CriticalInput BaseNode::estimateSignalDelayCriticalInput(SignalDelay&, size_t, size_t) const {
    TSVL_FAIL("estimateSignalDelayCriticalInput not implemented for node type " + getTypeName());
}

void BaseNode::copyBaseToClone(BaseNode* clone) const {
    clone->m_name = m_name;
    clone->m_comment = m_comment;
    clone->m_stackTrace = m_stackTrace;
    // This makes empty slots only; the clocks themselves are not attached to the clone.
    clone->resizeClocks(m_clocks.size());
    clone->resizeInputs(getNumInputPorts());
    clone->resizeOutputs(getNumOutputPorts());
    for (size_t output = 0; output < getNumOutputPorts(); ++output) {
        clone->setOutputConnectionType(output, getOutputConnectionType(output));
        clone->setOutputType(output, getOutputType(output));
    }
}

// The output must already have an entry in sigDelay, and a connected driver must be as wide as the
// output, because delays are copied bit by bit.
void BaseNode::forwardSignalDelay(SignalDelay& sigDelay, size_t input, size_t output) {
    TSVL_CHECK(sigDelay.contains({.node = this, .port = output}));
    const auto out = sigDelay.getDelay({this, output});
    if (!getDriver(input).node) {
        std::ranges::fill(out, 0.0f);
        return;
    }
    const auto in = sigDelay.getDelay(getDriver(input));
    TSVL_CHECK(in.size() == out.size());
    std::ranges::copy(in, out.begin());
}

} // namespace tsvl::hlim
