/*
 * Selects sets of nodes by walking the edges of the graph. Most selections choose some root nodes
 * and pass them to `drivingCone`, which collects everything upstream of them; they differ in their
 * roots, in their limits and in the side on which export overrides are followed. The walks use an
 * explicit stack instead of recursion, so long chains of nodes do not exhaust the call stack.
 * Visiting order does not matter, as the resulting set sorts itself by creation.
 */
#include "tsvl/hlim/Subnet.h"

#include "tsvl/config/ConfigTree.h"
#include "tsvl/hlim/Circuit.h"
#include "tsvl/hlim/supportNodes/Node_ExportOverride.h"
#include "tsvl/hlim/supportNodes/Node_SignalTap.h"

#include <optional>

namespace tsvl::hlim {
namespace {

template<class NodeType>
void pushDrivers(const BaseNode& node, std::vector<NodeType*>& nodes) {
    // A node that drives several inputs is pushed once for each; the callers drop the repeats when
    // they insert into a set.
    for (size_t input = 0; input < node.getNumInputPorts(); ++input)
        if (BaseNode* driver = node.getDriver(input).node)
            nodes.push_back(driver);
}

template<class NodeType>
void pushConsumers(const BaseNode& node, size_t output, std::vector<NodeType*>& nodes) {
    for (const NodePort& consumer : node.getDirectlyDriven(output))
        nodes.push_back(consumer.node);
}

template<class NodeType>
void pushConsumers(const BaseNode& node, std::vector<NodeType*>& nodes) {
    for (size_t output = 0; output < node.getNumOutputPorts(); ++output)
        pushConsumers(node, output, nodes);
}

/// The nodes in `pending`, where null is allowed, and all that drives them, short of `limits`. Export overrides are
/// followed only on `overrideInput` if that is given.
template<class NodeType>
BasicSubnet<NodeType> drivingCone(std::vector<NodeType*> pending, const SerialSet<NodeType>& limits = {},
                                  std::optional<size_t> overrideInput = {}) {
    BasicSubnet<NodeType> cone;
    while (!pending.empty()) {
        NodeType* node = pending.back();
        pending.pop_back();
        // The limits apply to the starting nodes too. A failed insert means the node was expanded
        // before, which is what ends the walk in a loop.
        if (!node || limits.contains(node) || !cone.getNodes().insert(node).second)
            continue;
        // What drives the other inputs enters the cone only if it is reached by another path. The
        // chosen input may be undriven; the null is then dropped above.
        if (overrideInput && isNode<Node_ExportOverride>(node))
            pending.push_back(node->getDriver(*overrideInput).node);
        else
            pushDrivers(*node, pending);
    }
    return cone;
}

template<class NodeType, class Predicate>
std::vector<NodeType*> nodesWhere(const Circuit& circuit, Predicate predicate) {
    std::vector<NodeType*> nodes;
    for (const auto& node : circuit.getNodes())
        if (predicate(*node))
            nodes.push_back(node.get());
    return nodes;
}

// Both the level and the trigger must fit: LVL_WARN with TRIG_FIRST_INPUT_LOW passes, while any
// other level fails with either trigger.
bool isAssertion(const Node_SignalTap& tap) {
    return (tap.getLevel() == Node_SignalTap::LVL_ASSERT || tap.getLevel() == Node_SignalTap::LVL_WARN) &&
           (tap.getTrigger() == Node_SignalTap::TRIG_FIRST_INPUT_HIGH ||
            tap.getTrigger() == Node_SignalTap::TRIG_FIRST_INPUT_LOW);
}

} // namespace

template<class NodeType>
BasicSubnet<NodeType> BasicSubnet<NodeType>::all(Qualified<Circuit>& circuit) {
    BasicSubnet subnet;
    for (const auto& node : circuit.getNodes())
        subnet.add(node.get());
    return subnet;
}

template<class NodeType>
BasicSubnet<NodeType> BasicSubnet<NodeType>::fromNodeGroup(Qualified<NodeGroup>* group, bool recursive) {
    BasicSubnet subnet;
    // `group` must not be null, as it is dereferenced without a check.
    std::vector<const NodeGroup*> pending{group};
    while (!pending.empty()) {
        const NodeGroup* current = pending.back();
        pending.pop_back();
        for (BaseNode* node : current->getNodes())
            subnet.add(node);
        if (recursive)
            for (const auto& child : current->getChildren())
                pending.push_back(child.get());
    }
    return subnet;
}

// The walk starts at the consumers, so the node of a given output is included only if a
// combinational loop leads back to it. For an output that feeds a combinational node A, then a
// register, then B, the result is A alone.
template<class NodeType>
BasicSubnet<NodeType> BasicSubnet<NodeType>::combinationalFanOut(std::span<const NodePort> outputs) {
    std::vector<NodeType*> pending;
    for (const NodePort& output : outputs)
        pushConsumers(*output.node, output.port, pending);

    BasicSubnet subnet;
    while (!pending.empty()) {
        NodeType* node = pending.back();
        pending.pop_back();
        // A clocked node is neither added nor expanded, which stops the walk there.
        if (node->isCombinatorial() && subnet.m_nodes.insert(node).second)
            pushConsumers(*node, pending);
    }
    return subnet;
}

template<class NodeType>
BasicSubnet<NodeType> BasicSubnet<NodeType>::drivingConeOfInputs(std::span<const NodePort> limitingOutputs,
                                                                 std::span<const NodePort> inputs) {
    // Limits are whole nodes: naming one output of a node also cuts the paths through its other
    // outputs.
    SerialSet<NodeType> limits;
    for (const NodePort& output : limitingOutputs)
        limits.insert(output.node);
    std::vector<NodeType*> drivers;
    // The nodes that own the inputs are not roots, and appear only if they also lie upstream.
    // Undriven inputs add a null, which the cone skips.
    for (const NodePort& input : inputs)
        drivers.push_back(input.node->getDriver(input.port).node);
    return drivingCone(std::move(drivers), limits);
}

// Unlike in `drivingConeOfInputs`, the starting nodes belong to the result, except those that are
// limiting nodes as well.
template<class NodeType>
BasicSubnet<NodeType> BasicSubnet<NodeType>::drivingConeOfNodes(std::span<NodeType* const> limitingNodes,
                                                                std::span<NodeType* const> nodes) {
    return drivingCone(std::vector<NodeType*>(nodes.begin(), nodes.end()),
                       SerialSet<NodeType>(limitingNodes.begin(), limitingNodes.end()));
}

template<class NodeType>
BasicSubnet<NodeType> BasicSubnet<NodeType>::allUsedNodes(Qualified<Circuit>& circuit) {
    // With no override input given, export overrides are followed on all inputs, so logic needed
    // only for simulation or only for export counts as used.
    return drivingCone(nodesWhere<NodeType>(
        circuit, [](const BaseNode& node) { return node.hasSideEffects() || node.isReferenced(); }));
}

template<class NodeType>
BasicSubnet<NodeType> BasicSubnet<NodeType>::allForSimulation(Qualified<Circuit>& circuit,
                                                              const std::set<NodePort>& outputs,
                                                              bool includeReferenced) {
    std::vector<NodeType*> roots;
    for (const NodePort& output : outputs)
        roots.push_back(output.node);
    // Once an output is given, nodes with side effects are no longer roots and `includeReferenced`
    // has no effect.
    if (outputs.empty())
        roots = nodesWhere<NodeType>(circuit, [&](const BaseNode& node) {
            return node.hasSideEffects() || (includeReferenced && node.isReferenced());
        });
    return drivingCone(std::move(roots), {}, Node_ExportOverride::SIM_INPUT);
}

template<class NodeType>
BasicSubnet<NodeType> BasicSubnet<NodeType>::allForExport(Qualified<Circuit>& circuit,
                                                          const utils::YamlConfigTree& config) {
    const bool includeAsserts = config["include_asserts"].as(false);
    // For a signal tap the setting and its kind decide alone; `hasSideEffects` is asked only of
    // other nodes.
    auto roots = nodesWhere<NodeType>(circuit, [&](const BaseNode& node) {
        const auto* tap = nodeCast<Node_SignalTap>(&node);
        return tap ? includeAsserts && isAssertion(*tap) : node.hasSideEffects();
    });
    return drivingCone(std::move(roots), {}, Node_ExportOverride::EXPORT_INPUT);
}

template<class NodeType>
BasicSubnet<NodeType> BasicSubnet<NodeType>::allForExport(Qualified<Circuit>& circuit) {
    return allForExport(circuit, utils::YamlConfigTree());
}

template<class NodeType>
void BasicSubnet<NodeType>::dilate(bool forward, bool backward) {
    // Collected first and added afterwards. Adding during the loop could visit the new nodes in
    // the same pass: with A driving B and B driving C, a forward step from A must give A and B,
    // not C.
    std::vector<NodeType*> neighbours;
    for (const BaseNode* node : m_nodes) {
        if (backward)
            pushDrivers(*node, neighbours);
        if (forward)
            pushConsumers(*node, neighbours);
    }
    for (NodeType* node : neighbours)
        add(node);
}

// The member templates are defined in this source file, so other files can link only against these
// two instantiations, which the header declares extern.
template class BasicSubnet<BaseNode>;
template class BasicSubnet<const BaseNode>;

} // namespace tsvl::hlim
