/*
 * Declares a node without inputs that offers a stored bit vector at its single output. The
 * constructor derives the output's type from the value, and simulatePowerOn places the value in
 * the state. It doesn't override simulateEvaluate, since it has no input whose change could alter
 * the result.
 */
#pragma once

#include "tsvl/hlim/Node.h"
#include "tsvl/state/BitVectorState.h"

namespace tsvl::hlim {

/// A fixed value, which may have undefined bits. It enters the simulation state once, at power-on.
class Node_Constant : public Node<Node_Constant> {
public:
    Node_Constant(sim::BitVectorState value, ConnectionType::Interpretation interpretation);

    [[nodiscard]] const sim::BitVectorState& getValue() const { return m_value; }

    // The value itself as hexadecimal text, so two constants with different values can have
    // different type names.
    [[nodiscard]] std::string getTypeName() const override;
    [[nodiscard]] std::string getInputName(size_t) const override { return {}; }
    [[nodiscard]] std::string getOutputName(size_t) const override { return "output"; }
    [[nodiscard]] std::unique_ptr<BaseNode> cloneUnconnected() const override;

    void simulatePowerOn(sim::SimulatorCallbacks& callbacks, sim::BitVectorState& state, const size_t* internalOffsets,
                         const size_t* outputOffsets, ResetValueSource& resetValues) const override;

    [[nodiscard]] std::string attemptInferOutputName(size_t outputPort) const override;
    void estimateSignalDelay(SignalDelay& sigDelay) override;
    [[nodiscard]] CriticalInput estimateSignalDelayCriticalInput(SignalDelay& sigDelay, size_t outputPort,
                                                                 size_t outputBit) const override;

private:
    // Set by the constructor and changed by no method here. The output width was taken from its
    // size, so the two must stay in step.
    sim::BitVectorState m_value;
};

} // namespace tsvl::hlim
