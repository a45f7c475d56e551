/*
 * Answers reads of signals while the circuit is still being built. getSignal copies the logic
 * behind a signal into a scratch circuit: walkBackFrom finds what to copy, counterpartOf supplies
 * constants where the copy ends, and evaluate optimises and simulates the result. Values stored by
 * overrideSignal end the walk just as nodes that aren't combinational do, so later reads see them.
 */
#include "tsvl/frontend/ConstructionTimeSimulationContext.h"

#include "tsvl/hlim/Circuit.h"
#include "tsvl/hlim/coreNodes/Node_Constant.h"
#include "tsvl/hlim/coreNodes/Node_Pin.h"
#include "tsvl/hlim/coreNodes/Node_Register.h"
#include "tsvl/postprocessing/DefaultPostprocessing.h"
#include "tsvl/simulation/ReferenceSimulator.h"
#include "tsvl/simulation/SigHandle.h"
#include "tsvl/utils/Exceptions.h"

#include <set>

namespace tsvl::sim {

using hlim::NodePort;

namespace {

/// A copy of the combinational logic behind one output, in a circuit of its own.
class ScratchCircuit {
public:
    ScratchCircuit(NodePort output, const ConstructionTimeSimulationContext::Overrides& overrides)
        : m_overrides(overrides) {
        walkBackFrom(output);
        m_circuit.copySubnet(m_boundaryInputs, m_outputsToCopy, m_copies);
        // counterpartOf looks nodes up in m_copies, so this has to wait until copySubnet has
        // filled it.
        for (const NodePort input : m_boundaryInputs)
            m_copies.at(input.node)->connectInput(input.port, counterpartOf(input.node->getDriver(input.port)));

        m_pin = m_circuit.createNode<hlim::Node_Pin>(false);
        m_pin->connect(counterpartOf(output));
        for (const auto& node : m_circuit.getNodes())
            node->moveToGroup(m_circuit.getRootNodeGroup());
    }

    /// Empty if nothing drives the output.
    BitVectorState evaluate() {
        // Memories stay as they are: the copy lacks the registers that lowering would move into their read ports.
        hlim::DefaultPostprocessing::generalOptimization(m_circuit);
        // Asked again after optimisation, since the pin may by then have another driver than the
        // one connected in the constructor.
        if (!m_pin->getDriver(0).node)
            return {};

        ReferenceSimulator simulator;
        simulator.compileProgram(m_circuit);
        simulator.powerOn();
        return simulator.getValueOfOutput(m_pin->getDriver(0));
    }

private:
    void walkBackFrom(NodePort output) {
        std::vector<NodePort> open{resolve(output)};
        while (!open.empty()) {
            const NodePort next = open.back();
            open.pop_back();
            // The insertion doubles as the visited check: shared logic is expanded once, and a
            // combinational loop can't keep the walk going.
            if (isReplaced(next) || !m_outputsToCopy.insert(next).second)
                continue;
            for (size_t input = 0; input < next.node->getNumInputPorts(); ++input)
                if (const NodePort driver = next.node->getDriver(input); driver.node) {
                    // The test is on the driver itself, before resolve. A register with a driven
                    // reset value therefore marks the input as a boundary, while the walk goes on
                    // into the logic behind the reset value. counterpartOf later resolves the same
                    // register and finds the copy of that logic.
                    if (isReplaced(driver))
                        m_boundaryInputs.insert({next.node, input});
                    open.push_back(resolve(driver));
                }
        }
    }

    [[nodiscard]] bool isReplaced(NodePort output) const {
        return m_overrides.contains(output) || !output.node->isCombinatorial();
    }

    /// Follows registers to their reset values, as far as that leads.
    [[nodiscard]] NodePort resolve(NodePort output) const {
        // Ends the loop in two cases: registers whose reset values lead back to each other, and a
        // register without a reset driver, where `output` stays the same and the second insertion
        // fails. An overridden register isn't passed at all, so its override wins over its reset
        // value.
        std::set<NodePort> passed;
        while (output.node->is<hlim::Node_Register>() && !m_overrides.contains(output) && passed.insert(output).second)
            if (const NodePort reset = output.node->getNonSignalDriver(hlim::Node_Register::RESET_VALUE); reset.node)
                output = reset;
        return output;
    }

    NodePort counterpartOf(NodePort original) {
        const NodePort output = resolve(original);
        if (!isReplaced(output))
            return {m_copies.at(output.node), output.port};
        // Such an output gets an empty port instead of a constant. If it is the one being read,
        // the pin stays undriven and evaluate returns an empty state.
        if (hlim::outputIsDependency(output))
            return {};

        const hlim::ConnectionType type = hlim::getOutputConnectionType(output);
        // Stays undefined unless an override fills it. A register of 8 bits without a reset value
        // and without an override thus becomes an undefined constant of 8 bits.
        BitVectorState value(type.width);
        if (const auto it = m_overrides.find(output); it != m_overrides.end()) {
            TSVL_CHECK(type.width == it->second.size());
            value = it->second;
        }
        return {m_circuit.createNode<hlim::Node_Constant>(std::move(value), type.interpretation), 0};
    }

    // Only a reference: the overrides must outlive this object, which getSignal ensures by using
    // it as a temporary.
    const ConstructionTimeSimulationContext::Overrides& m_overrides;
    std::set<NodePort> m_outputsToCopy;
    /// The inputs of copied nodes whose drivers are replaced.
    std::set<NodePort> m_boundaryInputs;
    hlim::Circuit m_circuit;
    hlim::SerialMap<hlim::BaseNode, hlim::BaseNode*> m_copies;
    hlim::Node_Pin* m_pin = nullptr;
};

[[noreturn]] void refuseToSuspend() {
    TSVL_FAIL("Simulation coroutine attemped to run (and suspend) outside of simulation!");
}

} // namespace

void ConstructionTimeSimulationContext::overrideSignal(const SigHandle& handle, const BitVectorState& state) {
    TSVL_DESIGN_CHECK(handle.getOutput().node != nullptr);
    m_overrides[handle.getOutput()] = state;
}

void ConstructionTimeSimulationContext::getSignal(const SigHandle& handle, BitVectorState& state) {
    const size_t width = handle.getWidth();
    state = ScratchCircuit(handle.getOutput(), m_overrides).evaluate();
    // Brings the empty state of an undriven signal to the width that callers expect.
    state.resize(width);
}

void ConstructionTimeSimulationContext::simulationProcessSuspending(std::coroutine_handle<>, const WaitFor&) {
    refuseToSuspend();
}

void ConstructionTimeSimulationContext::simulationProcessSuspending(std::coroutine_handle<>, const WaitUntil&) {
    refuseToSuspend();
}

void ConstructionTimeSimulationContext::simulationProcessSuspending(std::coroutine_handle<>, const WaitClock&) {
    refuseToSuspend();
}

} // namespace tsvl::sim
