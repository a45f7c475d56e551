#pragma once

#include "tsvl/hlim/Node.h"

namespace tsvl::hlim {

/// Shifts or rotates a vector by an amount that is itself a signal. Constant shifts are rewires.
class Node_Shift : public Node<Node_Shift> {
public:
    /// LEFT is towards the higher bits.
    enum Direction : uint32_t { LEFT, RIGHT };

    /// What enters the vacated bits.
    enum Kind : uint32_t {
        LOGIC,      ///< Zeros.
        FILL,       ///< Ones.
        ARITHMETIC, ///< Copies of the operand's bit at the vacated end.
        ROTATE      ///< The bits that leave at the other end.
    };

    enum Input : size_t { OPERAND, AMOUNT };

    Node_Shift(Direction direction, Kind kind) : Node(2, 1), m_direction(direction), m_kind(kind) {}

    [[nodiscard]] Direction getDirection() const { return m_direction; }
    [[nodiscard]] Kind getShiftKind() const { return m_kind; }

    /// Gives the output the operand's type.
    void connectOperand(NodePort driver);
    void connectAmount(NodePort driver) { connectInput(AMOUNT, driver); }

    [[nodiscard]] std::string getTypeName() const override;
    void assertValidity() const override;
    [[nodiscard]] std::string getInputName(size_t inputPort) const override { return inputPort == 0 ? "in" : "amount"; }
    [[nodiscard]] std::string getOutputName(size_t) const override { return "out"; }
    [[nodiscard]] std::unique_ptr<BaseNode> cloneUnconnected() const override;

    void simulateEvaluate(sim::SimulatorCallbacks& callbacks, sim::BitVectorState& state, const size_t* internalOffsets,
                          const size_t* inputOffsets, const size_t* outputOffsets) const override;

private:
    /// Writes the output from an operand of at least one bit; both are given as offsets into the state.
    void shift(sim::BitVectorState& state, size_t operand, size_t output, uint64_t amount) const;

    Direction m_direction;
    Kind m_kind;
};

} // namespace tsvl::hlim
