/*
 * Lays out the simulator's state and records where each node finds its inputs, outputs and
 * internal state. The three passes of the allocation depend on their order: nodes with values of
 * their own get words first, alias nodes then take over the placements of their sources, and only
 * after that can inputs be looked up.
 */
#include "tsvl/simulation/StateMapping.h"

#include "tsvl/utils/BitManipulation.h"

namespace tsvl::sim {

using namespace hlim;

namespace {

bool isAlias(const BaseNode* node) {
    return isNode<Node_Signal>(node) || isNode<Node_ExportOverride>(node);
}

} // namespace

void StateMapping::allocate(const Subnet& nodes) {
    for (BaseNode* node : nodes)
        if (!isAlias(node))
            allocateOwnState(node);
    for (BaseNode* node : nodes)
        if (isAlias(node))
            resolveAlias(node, nodes);
    for (MappedNode& mapped : m_nodes)
        connect(mapped);
}

size_t StateMapping::allocateWords(size_t bits) {
    // Rounds up to whole words, so 1 bit asks for 64 and 65 bits ask for 128.
    return m_allocator.allocate(utils::divideRoundingUp(bits, 64) * 64);
}

const MappedNode* StateMapping::find(const BaseNode* node) const {
    const auto it = m_nodeToIndex.find(node);
    return it == m_nodeToIndex.end() ? nullptr : &m_nodes[it->second];
}

Placement StateMapping::findOutput(NodePort output) const {
    const auto it = m_outputToPlacement.find(output);
    return it == m_outputToPlacement.end() ? Placement{} : it->second;
}

void StateMapping::allocateOwnState(BaseNode* node) {
    m_nodeToIndex.emplace(node, m_nodes.size());
    MappedNode& mapped = m_nodes.emplace_back();
    mapped.node = node;
    for (const size_t size : node->getInternalStateSizes())
        mapped.internal.push_back(allocateWords(node->is<Node_Memory>() ? 1 : size));
    for (size_t port = 0; port < node->getNumOutputPorts(); ++port) {
        const size_t width = node->getOutputConnectionType(port).width;
        mapped.outputs.push_back(allocateWords(width));
        m_outputToPlacement[{node, port}] = {{node, port}, mapped.outputs.back(), width};
    }
}

void StateMapping::resolveAlias(BaseNode* alias, const Subnet& nodes) {
    // Each link is entered as unconnected at once, which is also the answer when the chain runs into itself.
    std::vector<Placement*> chain;
    // If signal B is driven by signal A and A by a register, the walk from B collects both and
    // stops at the register's output, whose placement both receive. A later call for A finds its
    // entry present and changes nothing.
    NodePort link{alias, 0};
    for (; isAlias(link.node) && nodes.contains(link.node); link = link.node->getDriver(0)) {
        const auto [entry, isNew] = m_outputToPlacement.try_emplace(link);
        if (!isNew)
            break;
        // An unordered map keeps its elements in place when it grows, so these pointers survive
        // the insertions of later links.
        chain.push_back(&entry->second);
    }
    const Placement source = findOutput(link);
    for (Placement* placement : chain)
        *placement = source;
}

void StateMapping::connect(MappedNode& mapped) const {
    for (const auto& [owner, index] : mapped.node->getReferencedInternalStateSizes()) {
        const MappedNode* referenced = find(owner);
        TSVL_CHECK(referenced != nullptr, "A node uses the state of one that is not simulated!");
        // Borrowed offsets go behind the node's own, so an index into a node's own state means the
        // same whether or not that node has been connected already.
        mapped.internal.push_back(referenced->internal.at(index));
    }
    // An input whose driver has no placement still gets an entry, the unconnected offset, so
    // positions keep matching the port numbers.
    for (size_t input = 0; input < mapped.node->getNumInputPorts(); ++input)
        mapped.inputs.push_back(findInput(*mapped.node, input).offset);
}

} // namespace tsvl::sim
