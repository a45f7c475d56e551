#pragma once

#include "tsvl/hlim/Node.h"

namespace tsvl::hlim {

/// An unsigned comparison with a BOOL result. Simulates operands of up to 64 bits, each read over its own width; an
/// undefined operand bit makes the result undefined. BOOL operands have no order.
class Node_Compare : public Node<Node_Compare> {
public:
    enum Op : uint32_t { EQ, NEQ, LT, GT, LEQ, GEQ };

    explicit Node_Compare(Op op);

    [[nodiscard]] Op getOp() const { return m_op; }

    /// The result when the first operand has no bits: it then counts as equal to the second, whatever that holds.
    [[nodiscard]] bool getZeroWidthResult() const;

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
    Op m_op;
};

} // namespace tsvl::hlim
