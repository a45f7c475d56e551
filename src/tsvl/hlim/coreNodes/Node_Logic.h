#pragma once

#include "tsvl/hlim/Node.h"

namespace tsvl::hlim {

/// A gate applied bit by bit to operands of one type. A bit that one operand alone forces is defined.
class Node_Logic : public Node<Node_Logic> {
public:
    enum Op : uint32_t { AND, NAND, OR, NOR, XOR, EQ, NOT };

    explicit Node_Logic(Op op) : Node(op == NOT ? 1 : 2, 1), m_op(op) {}

    [[nodiscard]] Op getOp() const { return m_op; }

    /// Gives the output the operands' type.
    void connectInput(size_t operand, NodePort driver);

    [[nodiscard]] std::string getTypeName() const override;
    void assertValidity() const override;
    [[nodiscard]] std::string getInputName(size_t inputPort) const override { return inputPort == 0 ? "a" : "b"; }
    [[nodiscard]] std::string getOutputName(size_t) const override { return "output"; }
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
