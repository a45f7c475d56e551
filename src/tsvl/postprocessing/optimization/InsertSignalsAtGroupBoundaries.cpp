/*
 * Checks the consumers of each output against the driver's group. If some sit in groups below it
 * and others outside, the outside ones are moved to a new signal, while the rest keep their
 * connection.
 */
#include "tsvl/hlim/Circuit.h"
#include "tsvl/postprocessing/optimization/Passes.h"

namespace tsvl::hlim {
namespace {

void separateOutsideConsumers(Circuit& circuit, NodePort output) {
    const NodeGroup* home = output.node->getGroup();
    bool isReadBelow = false;
    std::vector<NodePort> outside;
    // Outside readers are only collected here, because connecting them would change the consumer
    // list under the loop.
    for (const NodePort& consumer : output.node->getDirectlyDriven(output.port)) {
        const NodeGroup* group = consumer.node->getGroup();
        if (group && group->isChildOf(home))
            isReadBelow = true;
        else if (group != home)
            outside.push_back(consumer);
    }
    if (!isReadBelow || outside.empty())
        return;

    circuit.appendSignal(output);
    // appendSignal has made output the new signal's port, so this no longer connects to the
    // original driver.
    for (const NodePort& consumer : outside)
        consumer.node->connectInput(consumer.port, output);
}

} // namespace

void insertSignalsAtGroupBoundaries(Circuit& circuit) {
    for (size_t index = 0, count = circuit.getNodes().size(); index < count; ++index) {
        BaseNode* node = circuit.getNodes()[index].get();
        for (size_t output = 0; output < node->getNumOutputPorts(); ++output)
            if (!outputIsDependency({node, output}))
                separateOutsideConsumers(circuit, {node, output});
    }
}

} // namespace tsvl::hlim
