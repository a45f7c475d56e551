/*
 * Reports a combinational loop and ends by throwing. The nodes left over by scheduling may include
 * some that merely wait for the loop, so they are first reduced to those that still feed one
 * another. These are listed, gathered with their signals in a new group, and drawn. The circuit is
 * changed along the way.
 */
#include "tsvl/simulation/LoopReport.h"

#include "tsvl/hlim/Circuit.h"
#include "tsvl/hlim/dot/DotExport.h"
#include "tsvl/simulation/Schedule.h"
#include "tsvl/utils/Exceptions.h"

#include <iostream>
#include <sstream>
#include <unordered_map>

namespace tsvl::sim {

using namespace hlim;

namespace {

/// Drops the nodes that feed none of the others, again and again.
std::vector<BaseNode*> reduceToLoop(std::vector<BaseNode*> nodes, const StateMapping& mapping) {
    // Counts only readers among the given nodes, once per input: a node that reads the same driver
    // through two inputs counts twice, and is subtracted twice when it is dropped. The map also
    // serves as the test of membership.
    std::unordered_map<const BaseNode*, size_t> numReaders;
    for (const BaseNode* node : nodes)
        numReaders[node] = 0;
    const auto forEachDriver = [&](const BaseNode* node, auto&& action) {
        for (size_t input = 0; input < node->getNumInputPorts(); ++input)
            if (const auto it = numReaders.find(mapping.findInput(*node, input).source.node); it != numReaders.end())
                action(it->first, it->second);
    };
    for (const BaseNode* node : nodes)
        forEachDriver(node, [](const BaseNode*, size_t& readers) { ++readers; });

    std::vector<const BaseNode*> dropped;
    for (const BaseNode* node : nodes)
        if (numReaders[node] == 0)
            dropped.push_back(node);
    // The list grows while it is walked, hence the index. If a and b feed each other, b feeds c,
    // and c feeds d, then d goes first, which leaves c without readers; a and b keep each other.
    for (size_t next = 0; next < dropped.size(); ++next)
        forEachDriver(dropped[next], [&](const BaseNode* driver, size_t& readers) {
            if (--readers == 0)
                dropped.push_back(driver);
        });

    // A node on a path from one loop to another also keeps a reader and stays.
    std::erase_if(nodes, [&](const BaseNode* node) { return numReaders[node] == 0; });
    return nodes;
}

/// The hexadecimal id ties the line of a driver to that of the node itself, and unlike an address is the same in each
/// run.
std::string describe(const BaseNode& node, const StateMapping& mapping, const Subnet& unscheduled) {
    std::ostringstream text;
    text << node.getName() << " in group " << (node.getGroup() ? node.getGroup()->getName() : "") << " - "
         << node.getId() << " -  " << node.getTypeName() << "  0x" << std::hex << node.getId() << '\n';
    for (size_t input = 0; input < node.getNumInputPorts(); ++input) {
        const Placement value = mapping.findInput(node, input);
        if (const BaseNode* driver = value.source.node; needsEvaluation(value) && unscheduled.contains(driver))
            text << "    Input " << input << " not ready.\n"
                 << "        " << driver->getName() << "  " << driver->getTypeName() << "  0x" << driver->getId()
                 << '\n';
    }
    text << "  stack trace:\n" << std::dec << node.getStackTrace() << '\n';
    return text.str();
}

// Follows the signal nodes driven by the given nodes, also through chains: if a node drives signal
// s and s drives signal t, both are added. Consumers of other kinds stay out.
Subnet withDrivenSignals(std::vector<BaseNode*> open) {
    Subnet subnet;
    while (!open.empty()) {
        BaseNode* node = open.back();
        open.pop_back();
        subnet.add(node);
        for (size_t output = 0; output < node->getNumOutputPorts(); ++output)
            for (const NodePort& consumer : node->getDirectlyDriven(output))
                if (consumer.node->is<Node_Signal>())
                    open.push_back(consumer.node);
    }
    return subnet;
}

} // namespace

void reportCombinationalLoop(Circuit& circuit, const Subnet& compiled, const StateMapping& mapping,
                             const std::vector<BaseNode*>& remaining) {
    Subnet unscheduled;
    for (BaseNode* node : remaining)
        unscheduled.add(node);
    const std::vector<BaseNode*> loopNodes = reduceToLoop(remaining, mapping);

    std::cout << "nodesRemaining : " << std::to_string(remaining.size()) << '\n';
    // The listing has to come before the move below, as it prints the group of each node.
    for (const BaseNode* node : loopNodes)
        std::cout << describe(*node, mapping, unscheduled);
    // Puts the listing out before the drawing starts, so that it is there even if a drawing fails.
    std::cout.flush();

    NodeGroup* loopGroup = circuit.getRootNodeGroup()->addChildNodeGroup(NodeGroup::ENTITY);
    loopGroup->setName("loopGroup");
    const Subnet loop = withDrivenSignals(loopNodes);
    for (BaseNode* node : loop)
        node->moveToGroup(loopGroup);

    // The drawings come after the move, so that the loop appears in its own group.
    drawForDiagnosis(circuit, Subnet::all(circuit), "loop");
    drawForDiagnosis(circuit, loop, "loop_only");
    drawForDiagnosis(circuit, compiled, "all");
    utils::throwDesignError(__FILE__, __LINE__, "readyNode != nullptr", "Cyclic dependency!");
}

} // namespace tsvl::sim
