/*
 * Works out which nodes of an export subnet are needed in the VHDL, and resolves chains of signal
 * nodes in advance for later queries. The constructor makes three passes: signal chains, attribute
 * nodes, and the live set, which grows backwards from the nodes with side effects. The first pass
 * must stay first, because it stops at loops of signal nodes and the walk of the second has no
 * such check.
 */
#include "tsvl/export/vhdl/LiveLogic.h"

#include "tsvl/hlim/coreNodes/Node_Register.h"
#include "tsvl/hlim/supportNodes/Node_Attributes.h"
#include "tsvl/hlim/supportNodes/Node_ExportOverride.h"
#include "tsvl/hlim/supportNodes/Node_Memory.h"
#include "tsvl/utils/Exceptions.h"

#include <iostream>

namespace tsvl::vhdl {
namespace {

using namespace hlim;

bool readsInput(const BaseNode* node, size_t input) {
    switch (node->getKind()) {
    case NodeKind::REGISTER: return input != Node_Register::RESET_VALUE;
    case NodeKind::EXPORT_OVERRIDE: return input != Node_ExportOverride::SIM_INPUT;
    case NodeKind::MEMORY: return input != Node_Memory::Inputs::INITIALIZATION_DATA;
    default: return true;
    }
}

// The walk ends only when it meets `start` again, so `start` must lie on the loop itself and not
// merely lead into it.
[[noreturn]] void reportLoop(const BaseNode* start) {
    std::cout << "Loop: \n";
    const BaseNode* node = start;
    do {
        std::cout << node->getName() << " - " << node->getId() << " - " << node->getTypeName() << '\n'
                  << node->getStackTrace() << "\n\n";
        node = node->getDriver(0).node;
    } while (node != start);
    TSVL_DESIGN_FAIL("Loop detected!");
}

} // namespace

LiveLogic::LiveLogic(const ConstSubnet& exportSubnet) {
    for (const BaseNode* node : exportSubnet)
        if (node->is<Node_Signal>())
            resolveSignalChain(node);
    for (const BaseNode* node : exportSubnet)
        if (const auto* attributes = nodeCast<Node_Attributes>(node))
            recordAttributeNode(attributes);
    collectLiveNodes(exportSubnet);
}

// Here the port names an input, not an output. A node outside the live set reads nothing.
bool LiveLogic::isRead(NodePort input) const {
    return contains(input.node) && readsInput(input.node, input.port);
}

NodePort LiveLogic::getSource(NodePort output) const {
    if (!isNode<Node_Signal>(output.node))
        return output;
    // A signal that the constructor did not meet is walked on demand.
    const auto known = m_signalSources.find(output.node);
    return known != m_signalSources.end() ? known->second : output.node->getNonSignalDriver(0);
}

std::span<const Node_Attributes* const> LiveLogic::getAttributeNodes(NodePort output) const {
    const auto found = m_attributeNodes.find(output);
    if (found == m_attributeNodes.end())
        return {};
    return found->second;
}

// Stops at the first port that is no signal, or at a signal resolved earlier, whose stored source
// then serves the whole chain. For s1 driven by s2 driven by a register, resolving s1 stores the
// register for both, and a later call for s2 ends at once. In a chain a, b, c, b the second b
// fails to insert, and it is on the loop, as reportLoop needs.
void LiveLogic::resolveSignalChain(const BaseNode* signal) {
    std::unordered_set<const BaseNode*> chain;
    NodePort port = outputOf(signal);
    for (; isNode<Node_Signal>(port.node) && !m_signalSources.contains(port.node); port = port.node->getDriver(0))
        if (!chain.insert(port.node).second)
            reportLoop(port.node);

    const NodePort source = getSource(port);
    for (const BaseNode* link : chain)
        m_signalSources.emplace(link, source);
}

// Files the node under every signal output on the way and under the first output that is no
// signal, then stops. An attribute node behind s1, s2 and a register is thus found from all three.
void LiveLogic::recordAttributeNode(const Node_Attributes* node) {
    for (NodePort port = node->getDriver(0); port.node; port = port.node->getDriver(0)) {
        m_attributeNodes[port].push_back(node);
        if (!port.node->is<Node_Signal>())
            break;
    }
}

void LiveLogic::collectLiveNodes(const ConstSubnet& exportSubnet) {
    std::vector<const BaseNode*> pending;
    for (const BaseNode* node : exportSubnet)
        if (node->hasSideEffects())
            pending.push_back(node);

    while (!pending.empty()) {
        const BaseNode* node = pending.back();
        pending.pop_back();
        // A node is expanded only on its first insertion, which ends the walk on cycles through
        // registers. Operands are followed even if they lie outside the subnet.
        if (m_nodes.insert(node).second)
            for (const NodePort operand : getOperands(node))
                pending.push_back(operand.node);
    }
}

std::vector<NodePort> getOperands(const BaseNode* node) {
    std::vector<NodePort> operands;
    for (size_t input = 0; input < node->getNumInputPorts(); ++input)
        if (const NodePort driver = node->getDriver(input); driver.node && readsInput(node, input))
            operands.push_back(driver);
    return operands;
}

} // namespace tsvl::vhdl
