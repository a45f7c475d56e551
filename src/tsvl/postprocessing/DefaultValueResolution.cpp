#include "tsvl/postprocessing/DefaultValueResolution.h"

#include "tsvl/hlim/GraphExploration.h"
#include "tsvl/hlim/supportNodes/Node_Default.h"
#include "tsvl/postprocessing/optimization/PassTools.h"

#include <unordered_map>
#include <unordered_set>

namespace tsvl::hlim {
namespace {

/// The combinational nodes from which the roots are driven, each after all that a depth-first walk reaches from it.
std::vector<const BaseNode*> coneInPostOrder(const std::vector<Node_Default*>& roots) {
    std::vector<const BaseNode*> order;
    std::unordered_set<const BaseNode*> entered;
    std::vector<std::pair<const BaseNode*, size_t>> path;
    const auto enter = [&](const BaseNode* node) {
        if (node && node->isCombinatorial() && entered.insert(node).second)
            path.emplace_back(node, 0);
    };
    for (const BaseNode* root : roots)
        for (enter(root); !path.empty();) {
            auto& [node, nextInput] = path.back();
            if (nextInput < node->getNumInputPorts()) {
                enter(node->getDriver(nextInput++).node);
            } else {
                order.push_back(node);
                path.pop_back();
            }
        }
    return order;
}

/// The same number for all nodes that share a combinational loop; 0 for the nodes outside the cone.
using LoopNumbers = std::unordered_map<const BaseNode*, size_t>;

/// Finds the strongly connected components of the roots' cone by Kosaraju's algorithm.
LoopNumbers numberLoops(const std::vector<Node_Default*>& roots) {
    const std::vector<const BaseNode*> order = coneInPostOrder(roots);
    std::unordered_set<const BaseNode*> unnumbered(order.begin(), order.end());
    LoopNumbers loops;
    for (size_t number = order.size(); number > 0; --number)
        for (std::vector pending{order[number - 1]}; !pending.empty();) {
            const BaseNode* node = pending.back();
            pending.pop_back();
            if (unnumbered.erase(node) == 0)
                continue;
            loops[node] = number;
            for (size_t output = 0; output < node->getNumOutputPorts(); ++output)
                for (const NodePort& consumer : node->getDirectlyDriven(output))
                    pending.push_back(consumer.node);
        }
    return loops;
}

bool feedsOwnSignal(Node_Default& node, LoopNumbers& loops) {
    std::unordered_set<const BaseNode*> visited;
    for (auto visit : BackwardExploration({&node, Node_Default::SIGNAL})) {
        if (visit.node() == &node)
            return true;
        if (loops[visit.node()] != loops[&node] || !visited.insert(visit.node()).second)
            visit.backtrack();
    }
    return false;
}

} // namespace

void defaultValueResolution(Circuit&, Subnet& subnet) {
    const auto nodes = nodesOfClass<Node_Default>(subnet);
    // Bypassing can open loops but not close any, so each node need search only the loop it was part of at the start.
    LoopNumbers loops = numberLoops(nodes);
    for (Node_Default* node : nodes)
        node->bypassOutputToInput(0, feedsOwnSignal(*node, loops) ? Node_Default::DEFAULT_VALUE : Node_Default::SIGNAL);
}

} // namespace tsvl::hlim
