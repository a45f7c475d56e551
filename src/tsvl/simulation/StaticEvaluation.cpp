/*
 * Walks backwards from outputs to gather the logic that decides them, and reads the power-on value
 * of one output from a simulator compiled for it alone.
 */
#include "tsvl/simulation/StaticEvaluation.h"

#include "tsvl/simulation/ReferenceSimulator.h"

namespace tsvl::hlim {

Subnet coneUpToRegisters(const std::set<NodePort>& outputs) {
    Subnet cone;
    std::vector<NodePort> open(outputs.begin(), outputs.end());
    while (!open.empty()) {
        BaseNode* node = open.back().node;
        open.pop_back();
        // The cone doubles as the set of visited nodes, so a loop or a shared driver is followed
        // once. An unconnected port has no node and is dropped.
        if (!node || cone.contains(node))
            continue;
        cone.add(node);
        // An export override is followed through its input 0 only. A register joins the cone, but
        // its inputs are not followed.
        if (node->is<Node_ExportOverride>())
            open.push_back(node->getDriver(0));
        else if (!node->is<Node_Register>())
            for (size_t input = 0; input < node->getNumInputPorts(); ++input)
                open.push_back(node->getDriver(input));
    }
    return cone;
}

sim::BitVectorState evaluateStatically(Circuit& circuit, NodePort output) {
    sim::ReferenceSimulator simulator;
    return evaluateStatically(circuit, output, simulator);
}

sim::BitVectorState evaluateStatically(Circuit& circuit, NodePort output, sim::ReferenceSimulator& simulator) {
    if (!output.node)
        return {};
    simulator.compileStaticEvaluation(circuit, {output});
    simulator.powerOn();
    sim::BitVectorState value = simulator.getValueOfOutput(output);
    // An undriven signal has no bits in the simulator.
    value.resize(getOutputWidth(output));
    return value;
}

} // namespace tsvl::hlim
