/*
 * Walks the inputs of non-signal nodes and puts a signal node between them and their drivers, one
 * for each driving output, shared by its non-signal readers.
 */
#include "tsvl/hlim/Circuit.h"
#include "tsvl/postprocessing/optimization/Passes.h"

#include <unordered_map>

namespace tsvl::hlim {
namespace {

bool needsSignal(NodePort driver) {
    if (!driver.node || driver.node->is<Node_Signal>() || outputIsDependency(driver))
        return false;
    const NodeGroup* group = driver.node->getGroup();
    return !group || group->getGroupType() != NodeGroup::SFU;
}

} // namespace

void insertSignalNodes(Circuit& circuit) {
    std::unordered_map<NodePort, NodePort> signals;
    // Signals appended during the loop lie beyond the fixed count and are not visited; indexing
    // stays valid while the list grows.
    for (size_t index = 0, count = circuit.getNodes().size(); index < count; ++index) {
        BaseNode& node = *circuit.getNodes()[index];
        if (node.is<Node_Signal>())
            continue;
        for (size_t input = 0; input < node.getNumInputPorts(); ++input) {
            const NodePort driver = node.getDriver(input);
            if (!needsSignal(driver))
                continue;
            // The entry starts as the driver itself, and appendSignal turns it into the new
            // signal's port, which later readers reuse.
            const auto [entry, isNew] = signals.try_emplace(driver, driver);
            if (isNew)
                circuit.appendSignal(entry->second);
            node.connectInput(input, entry->second);
        }
    }
}

} // namespace tsvl::hlim
