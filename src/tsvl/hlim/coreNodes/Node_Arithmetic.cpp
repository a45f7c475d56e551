/*
 * Evaluates, names and times an arithmetic node with two operands. Connecting an input settles the
 * type of the output, whose width then sets the size of the simulated result and scales the delay
 * estimate. The simulation reads each operand from the state as one word, leaves the calculation
 * to the kernel and writes one word back.
 */
#include "tsvl/hlim/coreNodes/Node_Arithmetic.h"

#include "tsvl/hlim/coreNodes/DelayModel.h"
#include "tsvl/hlim/coreNodes/NameInference.h"
#include "tsvl/hlim/coreNodes/StateAccess.h"
#include "tsvl/hlim/coreNodes/WordKernels.h"

#include <algorithm>
#include <array>

namespace tsvl::hlim {

namespace {

// Indexed by Op, as is the next table, so both must keep the order of the enum: REM is 4 and finds
// "remainder" and "_rem_".
constexpr std::array TYPE_NAMES{"add", "sub", "mul", "div", "remainder"};
constexpr std::array NAME_INFIXES{"_plus_", "_minus_", "_times_", "_over_", "_rem_"};

constexpr const char* TOO_WIDE = "Arithmetic with more than 64 bits not yet implemented!";

constexpr float ROUTING_DELAY_PER_BIT = 0.8f;
constexpr float CARRY_DELAY_PER_BIT = 0.2f;

} // namespace

void Node_Arithmetic::connectInput(size_t operand, NodePort driver) {
    // The driver has to be in place first, because the type is worked out from getDriver.
    NodeIO::connectInput(operand, driver);
    updateConnectionType();
}

void Node_Arithmetic::updateConnectionType() {
    const NodePort lhs = getDriver(0);
    const NodePort rhs = getDriver(1);
    if (!lhs.node && !rhs.node)
        return;

    // A lone operand sets the type by itself. With two, the interpretations must agree and the
    // wider one gives the width: 8 and 12 bits make 12.
    ConnectionType type = hlim::getOutputConnectionType(lhs.node ? lhs : rhs);
    if (lhs.node && rhs.node) {
        TSVL_CHECK(lhs.node->getOutputConnectionType(lhs.port).interpretation ==
                       rhs.node->getOutputConnectionType(rhs.port).interpretation,
                   "Mixing different interpretations not yet implemented!");
        type.width = std::max(type.width, getOutputWidth(rhs));
    }
    setOutputConnectionType(0, type);
}

std::string Node_Arithmetic::getTypeName() const {
    return m_op < TYPE_NAMES.size() ? TYPE_NAMES[m_op] : "Arithmetic";
}

std::unique_ptr<BaseNode> Node_Arithmetic::cloneUnconnected() const {
    return makeClone(m_op);
}

void Node_Arithmetic::simulateEvaluate(sim::SimulatorCallbacks&, sim::BitVectorState& state, const size_t*,
                                       const size_t* inputOffsets, const size_t* outputOffsets) const {
    TSVL_CHECK(getOutputConnectionType(0).width <= 64, TOO_WIDE);
    const auto [interpretation, width] = getOutputConnectionType(0);
    // An operand without a driver or without a place in the state leaves nothing to calculate
    // with, so all `width` result bits become undefined.
    if (inputOffsets[0] == UNCONNECTED_OFFSET || inputOffsets[1] == UNCONNECTED_OFFSET || !getDriver(0).node ||
        !getDriver(1).node)
        return makeUndefined(state, outputOffsets[0], width);

    const ConnectionType& leftType = getDriverConnType(0);
    const ConnectionType& rightType = getDriverConnType(1);
    TSVL_CHECK(leftType.width <= 64, TOO_WIDE);
    TSVL_CHECK(rightType.width <= 64, TOO_WIDE);

    const kernel::Word a = readWord(state, inputOffsets[0], leftType.width);
    const kernel::Word b = readWord(state, inputOffsets[1], rightType.width);
    const uint64_t maskA = utils::bitMask(leftType.width);
    const uint64_t maskB = utils::bitMask(rightType.width);
    // Other interpretations than BITVEC fail only once both operands are defined; until then the
    // evaluation carries on to the kernel.
    if (interpretation != ConnectionType::BITVEC && kernel::bothDefined(a, maskA, b, maskB))
        TSVL_FAIL(interpretation == ConnectionType::BOOL ? "Can't do arithmetic on booleans!" : "Unhandled case!");

    // The kernel also receives what the output holds so far, so this has to be read before
    // writeWord replaces it.
    const kernel::Word previous = readWord(state, outputOffsets[0], width);
    writeWord(state, outputOffsets[0], width,
              kernel::arithmetic(m_op, a, maskA, b, maskB, utils::bitMask(width), previous));
}

std::string Node_Arithmetic::attemptInferOutputName(size_t) const {
    return joinOperandNames(*this, m_op < NAME_INFIXES.size() ? NAME_INFIXES[m_op] : "_arith_op_");
}

void Node_Arithmetic::estimateSignalDelay(SignalDelay& sigDelay) {
    const std::span<float> output = getOutputDelays(sigDelay, *this);
    if (m_op != ADD && m_op != SUB)
        TSVL_FAIL("Unhandled arithmetic operation for timing analysis!");

    const auto width = float(output.size());
    const float slowestOperand = findSlowestOperandBit(sigDelay, *this).delay;
    // With 8 output bits and a slowest operand of 1.0, each bit gets 1.0 + 6.4 + 1.6 = 9.0.
    std::ranges::fill(output, slowestOperand + ROUTING_DELAY_PER_BIT * width + CARRY_DELAY_PER_BIT * width);
}

CriticalInput Node_Arithmetic::estimateSignalDelayCriticalInput(SignalDelay& sigDelay, size_t, size_t) const {
    // All output bits share one delay, so the same input bit is critical for each of them.
    return findSlowestOperandBit(sigDelay, *this).input;
}

} // namespace tsvl::hlim
