#pragma once

#include "tsvl/hlim/Subnet.h"
#include "tsvl/simulation/BitAllocator.h"

#include <unordered_map>
#include <vector>

namespace tsvl::sim {

/// Where an output's value lies in the state.
struct Placement {
    hlim::NodePort source; ///< The output that computes it, behind all signal and export-override nodes.
    size_t offset = hlim::UNCONNECTED_OFFSET;
    size_t width = 0;

    [[nodiscard]] bool isConnected() const { return source.node != nullptr; }
};

/// A compiled node with the bit offsets that its simulation hooks take.
struct MappedNode {
    hlim::BaseNode* node = nullptr;
    std::vector<size_t> internal;
    std::vector<size_t> inputs;
    std::vector<size_t> outputs;
};

/// The layout of the simulator's state, in which every value starts on a word of its own. Signal and export-override
/// nodes share the bits of their sources. A memory's content lies elsewhere and is represented by one word.
class StateMapping {
public:
    void allocate(const hlim::Subnet& nodes);
    /// Room for a value that belongs to no node.
    [[nodiscard]] size_t allocateWords(size_t bits);

    [[nodiscard]] size_t getFullStateWidth() const { return m_allocator.getTotalSize(); }

    /// All but the signal and export-override nodes, in the order of the subnet.
    [[nodiscard]] const std::vector<MappedNode>& getNodes() const { return m_nodes; }
    /// Null for a node that is not among `getNodes`.
    [[nodiscard]] const MappedNode* find(const hlim::BaseNode* node) const;
    [[nodiscard]] size_t indexOf(const hlim::BaseNode* node) const { return m_nodeToIndex.at(node); }

    /// Unconnected for an output that was not compiled, or that nothing compiled drives.
    [[nodiscard]] Placement findOutput(hlim::NodePort output) const;
    [[nodiscard]] Placement findInput(const hlim::BaseNode& node, size_t input) const {
        return findOutput(node.getDriver(input));
    }

private:
    void allocateOwnState(hlim::BaseNode* node);
    void resolveAlias(hlim::BaseNode* alias, const hlim::Subnet& nodes);
    void connect(MappedNode& mapped) const;

    BitAllocator m_allocator;
    std::vector<MappedNode> m_nodes;
    std::unordered_map<const hlim::BaseNode*, size_t> m_nodeToIndex;
    std::unordered_map<hlim::NodePort, Placement> m_outputToPlacement;
};

} // namespace tsvl::sim
