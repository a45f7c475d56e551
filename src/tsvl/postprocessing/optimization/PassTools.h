#pragma once

#include "tsvl/hlim/Circuit.h"
#include "tsvl/hlim/Subnet.h"

#include <unordered_set>
#include <vector>

namespace tsvl::hlim {

/// The nodes of class T in a subnet or a circuit, in its order. The list stays valid while nodes are added.
template<class T>
[[nodiscard]] std::vector<T*> nodesOfClass(const Subnet& subnet) {
    std::vector<T*> nodes;
    for (BaseNode* node : subnet)
        if (T* match = nodeCast<T>(node))
            nodes.push_back(match);
    return nodes;
}

template<class T>
[[nodiscard]] std::vector<T*> nodesOfClass(const Circuit& circuit) {
    std::vector<T*> nodes;
    for (const auto& node : circuit.getNodes())
        if (T* match = nodeCast<T>(node.get()))
            nodes.push_back(match);
    return nodes;
}

/// Asks about each node once, in list order, and deletes those for which `release` returns true.
template<class Predicate>
void removeNodesIf(Circuit& circuit, Predicate release) {
    for (size_t index = 0; index < circuit.getNodes().size();) {
        BaseNode* node = circuit.getNodes()[index].get();
        if (release(*node))
            circuit.removeNode(node);
        else
            ++index;
    }
}

/// Bypasses each node of class T for which `isRedundant` holds to its input 0, and deletes it unless it is referenced.
/// A chain of such nodes is worked off from its source: the other way round, consumers would move once for each link.
template<class T, class Predicate>
void removeRedundantLinks(Circuit& circuit, Predicate isRedundant) {
    std::unordered_set<const BaseNode*> offered;
    std::unordered_set<const BaseNode*> bypassed;
    std::vector<T*> chain;
    for (T* link : nodesOfClass<T>(circuit)) {
        for (; link && link->getNumInputPorts() > 0 && offered.insert(link).second;
             link = nodeCast<T>(link->getDriver(0).node))
            chain.push_back(link);
        for (; !chain.empty(); chain.pop_back())
            if (isRedundant(*chain.back())) {
                chain.back()->bypassOutputToInput(0, 0);
                bypassed.insert(chain.back());
            }
    }
    removeNodesIf(circuit, [&](BaseNode& node) { return bypassed.contains(&node) && !node.isReferenced(); });
}

/// Whether the driver of `input` can stand in for output 0: it has the same type and a source other than the node.
[[nodiscard]] inline bool canBypassTo(const BaseNode& node, size_t input) {
    const BaseNode* source = node.getNonSignalDriver(input).node;
    return source && source != &node && node.getDriverConnType(input) == node.getOutputConnectionType(0);
}

/// Calls `sweep` until it reports no change. Rewiring can chase round a combinational loop for ever, hence the limit;
/// stopping early only leaves the circuit less optimised.
template<class Sweep>
void sweepUntilStable(Sweep sweep) {
    constexpr size_t MAX_SWEEPS = 64;
    for (size_t count = 0; count < MAX_SWEEPS; ++count)
        if (!sweep())
            return;
}

} // namespace tsvl::hlim
