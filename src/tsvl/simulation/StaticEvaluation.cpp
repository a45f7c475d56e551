#include "tsvl/simulation/StaticEvaluation.h"

#include "tsvl/simulation/ReferenceSimulator.h"

namespace tsvl::hlim {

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
