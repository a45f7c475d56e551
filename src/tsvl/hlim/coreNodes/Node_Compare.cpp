/*
 * Evaluates, names and times a comparison of two operands. The simulation first deals with missing
 * drivers, types it can't compare and an empty left operand, and only then reads both words and
 * hands them to the kernel. The output is a single bit whatever the operands are, so its type is
 * set once in the constructor and connecting an input doesn't touch it.
 */
#include "tsvl/hlim/coreNodes/Node_Compare.h"

#include "tsvl/hlim/SignalDelay.h"
#include "tsvl/hlim/coreNodes/DelayModel.h"
#include "tsvl/hlim/coreNodes/NameInference.h"
#include "tsvl/hlim/coreNodes/StateAccess.h"
#include "tsvl/hlim/coreNodes/WordKernels.h"

#include <array>

namespace tsvl::hlim {

namespace {

// Both tables are indexed by Op and must keep the order of the enum: LEQ is 4 and finds "<=" and
// "_leq_".
constexpr std::array TYPE_NAMES{"==", "!=", "<", ">", "<=", ">="};
constexpr std::array NAME_INFIXES{"_eq_", "_neq_", "_lt_", "_gt_", "_leq_", "_geq_"};

constexpr const char* TOO_WIDE = "Compare with more than 64 bits not yet implemented!";

constexpr float ROUTING_DELAY = 0.8f;
constexpr float EQUALITY_DELAY = 0.15f;
constexpr float ORDERING_DELAY = 0.2f;

bool isOrdering(Node_Compare::Op op) {
    return op != Node_Compare::EQ && op != Node_Compare::NEQ;
}

// BITVEC takes every operation, BOOL just EQ and NEQ, and other interpretations none.
bool isSupported(Node_Compare::Op op, ConnectionType::Interpretation interpretation) {
    return interpretation == ConnectionType::BITVEC || (interpretation == ConnectionType::BOOL && !isOrdering(op));
}

} // namespace

Node_Compare::Node_Compare(Op op) : Node(2, 1), m_op(op) {
    setOutputConnectionType(0, {ConnectionType::BOOL, 1});
}

bool Node_Compare::getZeroWidthResult() const {
    // Comparing 0 with 0 stands for two equal operands, so EQ, LEQ and GEQ hold while NEQ, LT and
    // GT don't.
    return kernel::holds(m_op, 0, 0);
}

std::string Node_Compare::getTypeName() const {
    return m_op < TYPE_NAMES.size() ? TYPE_NAMES[m_op] : "Compare";
}

std::unique_ptr<BaseNode> Node_Compare::cloneUnconnected() const {
    return makeClone(m_op);
}

void Node_Compare::simulateEvaluate(sim::SimulatorCallbacks&, sim::BitVectorState& state, const size_t*,
                                    const size_t* inputOffsets, const size_t* outputOffsets) const {
    if (!getDriver(0).node || !getDriver(1).node)
        return makeUndefined(state, outputOffsets[0], 1);

    const ConnectionType& leftType = getDriverConnType(0);
    const ConnectionType& rightType = getDriverConnType(1);
    TSVL_CHECK(leftType.width <= 64, TOO_WIDE);
    TSVL_CHECK(rightType.width <= 64, TOO_WIDE);
    // Only the interpretations have to match; the widths may differ, as each operand is read with
    // its own.
    TSVL_CHECK(leftType.interpretation == rightType.interpretation,
               "Comparing signals with different interpretations not yet implemented!");

    // This precedes the offset test so that an empty left operand gives a defined result even if
    // an input has no place in the state. The right operand isn't read at all, so its undefined
    // bits don't matter.
    if (leftType.width == 0)
        return writeWord(state, outputOffsets[0], 1, {getZeroWidthResult(), 1});
    if (inputOffsets[0] == UNCONNECTED_OFFSET || inputOffsets[1] == UNCONNECTED_OFFSET)
        return makeUndefined(state, outputOffsets[0], 1);

    const kernel::Word result =
        kernel::compare(m_op, readWord(state, inputOffsets[0], leftType.width), utils::bitMask(leftType.width),
                        readWord(state, inputOffsets[1], rightType.width), utils::bitMask(rightType.width),
                        readWord(state, outputOffsets[0], 1));
    // An unsupported pairing, such as LT on BOOL, fails only when the result came out defined; an
    // undefined result is written as it is.
    if (result.defined && !isSupported(m_op, leftType.interpretation))
        TSVL_FAIL("Unhandled case!");
    writeWord(state, outputOffsets[0], 1, result);
}

std::string Node_Compare::attemptInferOutputName(size_t) const {
    return joinOperandNames(*this, m_op < NAME_INFIXES.size() ? NAME_INFIXES[m_op] : "_cmp_");
}

void Node_Compare::estimateSignalDelay(SignalDelay& sigDelay) {
    TSVL_CHECK(sigDelay.contains({.node = this, .port = 0}));
    const float slowestOperand = findSlowestOperandBit(sigDelay, *this).delay;
    // On top of the operand delay, EQ and NEQ add 0.8 + 0.15 = 0.95 and the ordering operations
    // 0.8 + 0.2 = 1.0.
    setOutputDelays(sigDelay, *this,
                    slowestOperand + ROUTING_DELAY + (isOrdering(m_op) ? ORDERING_DELAY : EQUALITY_DELAY));
}

CriticalInput Node_Compare::estimateSignalDelayCriticalInput(SignalDelay& sigDelay, size_t, size_t) const {
    return findSlowestOperandBit(sigDelay, *this).input;
}

} // namespace tsvl::hlim
