#pragma once

#include "tsvl/hlim/Node.h"

#include <set>
#include <span>
#include <type_traits>

namespace tsvl::utils {
class YamlConfigTree;
}

namespace tsvl::hlim {

class Circuit;

/// A set of nodes in creation order. Adding and removing other nodes leaves an iterator valid.
template<class NodeType>
class BasicSubnet {
    template<class T>
    using Qualified = std::conditional_t<std::is_const_v<NodeType>, const T, T>;

public:
    using value_type = NodeType*;
    using const_iterator = typename SerialSet<NodeType>::Iterator;

    BasicSubnet() = default;
    /// Makes a ConstSubnet of a Subnet.
    template<class Other>
    requires std::is_same_v<const Other, NodeType> BasicSubnet(const BasicSubnet<Other>& other)
        : m_nodes(other.begin(), other.end()) {}

    [[nodiscard]] static BasicSubnet all(Qualified<Circuit>& circuit);
    [[nodiscard]] static BasicSubnet fromNodeGroup(Qualified<NodeGroup>* group, bool recursive = true);

    /// The combinational nodes that the outputs reach without passing a clocked one.
    [[nodiscard]] static BasicSubnet combinationalFanOut(std::span<const NodePort> outputs);
    /// All that the inputs depend on, up to but without the nodes of the limiting outputs.
    [[nodiscard]] static BasicSubnet drivingConeOfInputs(std::span<const NodePort> limitingOutputs,
                                                         std::span<const NodePort> inputs);
    /// The nodes and all that they depend on, up to but without the limiting nodes.
    [[nodiscard]] static BasicSubnet drivingConeOfNodes(std::span<NodeType* const> limitingNodes,
                                                        std::span<NodeType* const> nodes);

    /// The nodes with side effects or counted references, and all that they depend on.
    [[nodiscard]] static BasicSubnet allUsedNodes(Qualified<Circuit>& circuit);
    /// The cone of `outputs`; without any, that of the nodes with side effects and, if asked, of the referenced ones.
    /// Export overrides are followed on their simulation side.
    [[nodiscard]] static BasicSubnet allForSimulation(Qualified<Circuit>& circuit,
                                                      const std::set<NodePort>& outputs = {},
                                                      bool includeReferenced = true);
    /// The cone of the nodes with side effects, with export overrides followed on their export side. Signal taps are
    /// left out, unless they can be written as assertions and the setting "include_asserts" is true.
    [[nodiscard]] static BasicSubnet allForExport(Qualified<Circuit>& circuit, const utils::YamlConfigTree& config);
    /// The same with default settings.
    [[nodiscard]] static BasicSubnet allForExport(Qualified<Circuit>& circuit);

    BasicSubnet& add(NodeType* node) {
        m_nodes.insert(node);
        return *this;
    }
    /// The node must still exist.
    BasicSubnet& remove(const BaseNode* node) {
        m_nodes.erase(node);
        return *this;
    }
    /// Grows the subnet by one step: by the consumers and/or the drivers of its nodes.
    void dilate(bool forward, bool backward);

    [[nodiscard]] bool contains(const BaseNode* node) const { return m_nodes.contains(node); }
    [[nodiscard]] bool empty() const { return m_nodes.empty(); }
    [[nodiscard]] size_t size() const { return m_nodes.size(); }
    [[nodiscard]] const_iterator begin() const { return m_nodes.begin(); }
    [[nodiscard]] const_iterator end() const { return m_nodes.end(); }
    [[nodiscard]] SerialSet<NodeType>& getNodes() { return m_nodes; }
    [[nodiscard]] const SerialSet<NodeType>& getNodes() const { return m_nodes; }

private:
    SerialSet<NodeType> m_nodes;
};

using Subnet = BasicSubnet<BaseNode>;
using ConstSubnet = BasicSubnet<const BaseNode>;

extern template class BasicSubnet<BaseNode>;
extern template class BasicSubnet<const BaseNode>;

} // namespace tsvl::hlim
