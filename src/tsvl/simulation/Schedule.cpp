/*
 * Orders the compiled nodes so that each one comes after the nodes whose immediate outputs it
 * reads. It counts the inputs that each node still waits for, releases a node when its count
 * reaches zero, and reports the nodes that are never released.
 */
#include "tsvl/simulation/Schedule.h"

#include "tsvl/hlim/supportNodes/Node_Memory.h"

#include <algorithm>
#include <queue>

namespace tsvl::sim {

using namespace hlim;

bool needsEvaluation(const Placement& value) {
    const auto [node, port] = value.source;
    if (!node || node->getOutputType(port) != NodeIO::IMMEDIATE)
        return false;
    // The simulation never drives these two, so no loop runs through them.
    const bool isInitializationAddress = node->is<Node_Memory>() && port == Node_Memory::Outputs::INITIALIZATION_ADDR;
    return !isInitializationAddress && !node->is<Node_External>();
}

Schedule scheduleNodes(const StateMapping& mapping) {
    const std::vector<MappedNode>& nodes = mapping.getNodes();
    std::vector<size_t> missingInputs(nodes.size());
    std::vector<std::vector<size_t>> waitingFor(nodes.size());
    // A priority queue hands out its greatest element first, so ordering by larger id makes the
    // smallest id come out on top.
    const auto laterId = [&](size_t a, size_t b) { return nodes[a].node->getId() > nodes[b].node->getId(); };
    std::priority_queue<size_t, std::vector<size_t>, decltype(laterId)> ready(laterId);

    for (size_t index = 0; index < nodes.size(); ++index) {
        for (size_t input = 0; input < nodes[index].inputs.size(); ++input) {
            if (const Placement value = mapping.findInput(*nodes[index].node, input); needsEvaluation(value)) {
                // A node that reads the same source through two inputs is entered twice and
                // counted twice, so the two decrements below balance and it becomes ready once.
                waitingFor[mapping.indexOf(value.source.node)].push_back(index);
                ++missingInputs[index];
            }
        }
        if (missingInputs[index] == 0)
            ready.push(index);
    }

    Schedule schedule;
    while (!ready.empty()) {
        const size_t index = ready.top();
        ready.pop();
        // These pointers lead into the mapping's own vector, so the schedule must not outlive the
        // mapping.
        schedule.ordered.push_back(&nodes[index]);
        for (const size_t reader : waitingFor[index])
            if (--missingInputs[reader] == 0)
                ready.push(reader);
    }

    for (size_t index = 0; index < nodes.size(); ++index)
        if (missingInputs[index] != 0)
            schedule.remaining.push_back(nodes[index].node);
    std::ranges::sort(schedule.remaining, {}, &BaseNode::getId);
    return schedule;
}

} // namespace tsvl::sim
