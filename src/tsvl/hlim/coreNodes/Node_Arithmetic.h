#pragma once

#include "tsvl/hlim/Node.h"

namespace tsvl::hlim {

/// Unsigned arithmetic that wraps at the width of the wider operand. Simulates up to 64 bits; an undefined operand bit
/// or a divisor of zero makes the whole result undefined.
class Node_Arithmetic : public Node<Node_Arithmetic> {
public:
    enum Op : uint32_t { ADD, SUB, MUL, DIV, REM };

    explicit Node_Arithmetic(Op op) : Node(2, 1), m_op(op) {}

    [[nodiscard]] Op getOp() const { return m_op; }

    /// Gives the output the operands' interpretation and the larger of their widths.
    void connectInput(size_t operand, NodePort driver);

    [[nodiscard]] std::string getTypeName() const override;
    [[nodiscard]] std::string getInputName(size_t inputPort) const override { return inputPort == 0 ? "a" : "b"; }
    [[nodiscard]] std::string getOutputName(size_t) const override { return "out"; }
    [[nodiscard]] std::unique_ptr<BaseNode> cloneUnconnected() const override;

    void simulateEvaluate(sim::SimulatorCallbacks& callbacks, sim::BitVectorState& state, const size_t* internalOffsets,
                          const size_t* inputOffsets, const size_t* outputOffsets) const override;

    [[nodiscard]] std::string attemptInferOutputName(size_t outputPort) const override;
    void estimateSignalDelay(SignalDelay& sigDelay) override;
    [[nodiscard]] CriticalInput estimateSignalDelayCriticalInput(SignalDelay& sigDelay, size_t outputPort,
                                                                 size_t outputBit) const override;

private:
    void updateConnectionType();

    Op m_op;
};

} // namespace tsvl::hlim
