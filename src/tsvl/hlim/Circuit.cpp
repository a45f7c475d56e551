/*
 * Owns the nodes and clocks of a design, hands out node ids, and edits the graph by inserting
 * signals, attaching attribute nodes or copying parts of it. Nodes sit in a vector and know their
 * own index, which adoptNode sets and removeNode repairs. Copying a subnet runs in passes that
 * share one map from source to copy: clone backwards from the outputs, assign ids, connect, then
 * attach clocks.
 */
#include "tsvl/hlim/Circuit.h"

#include "tsvl/hlim/Clock.h"
#include "tsvl/hlim/CountedNodeHandle.h"
#include "tsvl/hlim/GraphExploration.h"
#include "tsvl/hlim/PostProcessor.h"
#include "tsvl/hlim/coreNodes/Node_Signal.h"
#include "tsvl/hlim/supportNodes/Node_Attributes.h"
#include "tsvl/utils/Exceptions.h"

#include <algorithm>

namespace tsvl::hlim {
namespace {

using NodeCopies = SerialMap<BaseNode, BaseNode*>;

/// Empty where the input is undriven or listed in `cut`.
NodePort driverInsideCut(NodePort input, const std::set<NodePort>& cut) {
    return cut.contains(input) ? NodePort{} : input.node->getDriver(input.port);
}

// Walks from the outputs towards their drivers and stops at cut or undriven inputs. The look-up in
// copies keeps loops from running forever and shared nodes from being cloned twice.
NodeCopies cloneCone(Circuit& circuit, const std::set<NodePort>& cut, const std::set<NodePort>& outputs) {
    NodeCopies copies;
    std::vector<NodePort> pending(outputs.begin(), outputs.end());
    while (!pending.empty()) {
        BaseNode* source = pending.back().node;
        pending.pop_back();
        if (!source || copies.contains(source))
            continue;
        copies[source] = circuit.createUnconnectedClone(source);
        for (size_t input = 0; input < source->getNumInputPorts(); ++input)
            pending.push_back(driverInsideCut({source, input}, cut));
    }
    return copies;
}

// Runs after cloning because a loop may lead to a node that is cloned later. The look-up of a
// driver succeeds since cloneCone followed the same uncut inputs.
void connectCopies(const NodeCopies& copies, const std::set<NodePort>& cut) {
    for (const auto& [source, copy] : copies)
        for (size_t input = 0; input < source->getNumInputPorts(); ++input)
            if (const NodePort driver = driverInsideCut({source, input}, cut); driver.node)
                copy->connectInput(input, {copies.at(driver.node), driver.port});
}

// Works up through the parents and remembers each copy, so two clocks derived from one parent
// still share a parent after copying.
Clock* copyClockOnce(Circuit& circuit, Clock* source, SerialMap<Clock, Clock*>& copies) {
    if (!source)
        return nullptr;
    Clock*& copy = copies[source];
    if (!copy)
        copy = circuit.createUnconnectedClock(source, copyClockOnce(circuit, source->getParentClock(), copies));
    return copy;
}

void clockCopies(Circuit& circuit, const NodeCopies& copies, bool copyClocks) {
    // One map serves the whole subnet, or nodes on the same clock would end up on different
    // copies.
    SerialMap<Clock, Clock*> copiedClocks;
    for (const auto& [source, copy] : copies)
        for (size_t slot = 0; slot < source->getClocks().size(); ++slot) {
            Clock* clock = source->getClocks()[slot];
            copy->attachClock(copyClocks ? copyClockOnce(circuit, clock, copiedClocks) : clock, slot);
        }
}

} // namespace

Circuit::Circuit() : m_root(std::make_unique<NodeGroup>(*this, NodeGroup::ENTITY)) {}

Circuit::~Circuit() = default;

BaseNode* Circuit::adoptNode(std::unique_ptr<BaseNode> node, bool noId) {
    if (!noId)
        node->m_id = m_nextNodeId++;
    node->m_indexInCircuit = m_nodes.size();
    return m_nodes.emplace_back(std::move(node)).get();
}

BaseNode* Circuit::createUnconnectedClone(const BaseNode* source, bool noId) {
    return adoptNode(source->cloneUnconnected(), noId);
}

void Circuit::removeNode(BaseNode* node) {
    const size_t index = node->m_indexInCircuit;
    TSVL_CHECK(index < m_nodes.size() && m_nodes[index].get() == node);
    TSVL_CHECK(!node->isReferenced());
    // The last node fills the gap, so removal shifts nothing else but changes the order: taking
    // index 1 out of 4 nodes moves the one at 3 to 1.
    m_nodes.back()->m_indexInCircuit = index;
    std::swap(m_nodes[index], m_nodes.back());
    m_nodes.pop_back();
}

Clock* Circuit::adoptClock(std::unique_ptr<Clock> clock) {
    return m_clocks.emplace_back(std::move(clock)).get();
}

DerivedClock* Circuit::createDerivedClock(Clock* parent) {
    return createClock<DerivedClock>(parent);
}

Clock* Circuit::createUnconnectedClock(const Clock* source, Clock* newParent) {
    return adoptClock(source->cloneUnconnected(newParent));
}

Node_Signal* Circuit::appendSignal(NodePort& port) {
    auto* signal = createNodeIn<Node_Signal>(port.node ? port.node->getGroup() : nullptr);
    // Connected before port is redirected, or the signal would drive itself. Afterwards the
    // caller's port reads through the new signal.
    signal->connectInput(port);
    port = {signal, 0};
    return signal;
}

Node_Signal* Circuit::appendSignal(CountedNodePort& port) {
    NodePort output = port;
    Node_Signal* signal = appendSignal(output);
    port = output;
    return signal;
}

Node_Attributes* Circuit::findOrCreateAttribNode(NodePort output) {
    for (auto visit : ForwardExploration(output)) {
        if (auto* attributes = nodeCast<Node_Attributes>(visit.node()))
            return attributes;
        // The search goes on only through signals, so an attribute node behind other logic is not
        // picked up. Coming back to the starting node ends that branch too.
        if (!visit.isSignal() || visit.node() == output.node)
            visit.backtrack();
    }
    auto* attributes = createNodeIn<Node_Attributes>(output.node->getGroup());
    attributes->connectInput(output);
    return attributes;
}

void Circuit::copySubnet(const std::set<NodePort>& inputs, const std::set<NodePort>& outputs, NodeCopies& copies,
                         bool copyClocks) {
    copies = cloneCone(*this, inputs, outputs);
    renumberCopies(copies);
    connectCopies(copies, inputs);
    clockCopies(*this, copies, copyClocks);
}

void Circuit::renumberCopies(const NodeCopies& copies) {
    std::vector<std::pair<BaseNode*, BaseNode*>> ordered(copies.begin(), copies.end());
    // Ids follow the order of the source ids, not that of the walk: if the next id is 40, the
    // copies of 12, 7 and 9 get 42, 40 and 41.
    std::ranges::stable_sort(ordered, {}, [](const auto& entry) { return entry.first->getId(); });
    for (const auto& [source, copy] : ordered)
        copy->m_id = m_nextNodeId++;
}

void Circuit::postprocess(const PostProcessor& postProcessor) {
    postProcessor.run(*this);
}

void Circuit::addSimulationProcess(SimProcessFactory factory) {
    m_simulationProcesses.push_back(std::move(factory));
}

} // namespace tsvl::hlim
