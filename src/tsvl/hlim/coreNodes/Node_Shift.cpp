/*
 * Simulates shifts and rotations by a signal amount, on an output that takes the operand's type
 * when the operand is connected. The simulation hook first settles the cases without a known
 * result, then hands over to shift(), which copies the surviving bits and fills the vacated ones.
 * shift() reads as many operand bits as the output has, which is what the validity check secures.
 */
#include "tsvl/hlim/coreNodes/Node_Shift.h"

#include "tsvl/hlim/coreNodes/StateAccess.h"

#include <algorithm>
#include <array>

namespace tsvl::hlim {

namespace {

// Indexed by the values of Kind, as the next table is by those of Direction, so the order must
// match the enums.
constexpr std::array KIND_NAMES{"LogicShift", "FillShift", "ArithmeticShift", "Rotate"};
constexpr std::array DIRECTION_NAMES{"Left", "Right"};

} // namespace

void Node_Shift::connectOperand(NodePort driver) {
    connectInput(OPERAND, driver);
    // A null driver leaves the output with the type it had.
    if (driver.node)
        setOutputConnectionType(0, hlim::getOutputConnectionType(driver));
}

std::string Node_Shift::getTypeName() const {
    return std::string(m_kind < KIND_NAMES.size() ? KIND_NAMES[m_kind] : "") +
           (m_direction < DIRECTION_NAMES.size() ? DIRECTION_NAMES[m_direction] : "");
}

void Node_Shift::assertValidity() const {
    checkInputWidth(*this, OPERAND, getOutputConnectionType(0).width);
}

std::unique_ptr<BaseNode> Node_Shift::cloneUnconnected() const {
    return makeClone(m_direction, m_kind);
}

void Node_Shift::simulateEvaluate(sim::SimulatorCallbacks&, sim::BitVectorState& state, const size_t*,
                                  const size_t* inputOffsets, const size_t* outputOffsets) const {
    const size_t width = getOutputConnectionType(0).width;
    if (inputOffsets[AMOUNT] == UNCONNECTED_OFFSET)
        return makeUndefined(state, outputOffsets[0], width);

    const size_t amountWidth = getDriverConnType(AMOUNT).width;
    TSVL_DESIGN_CHECK(amountWidth <= 64, "no impl");
    const kernel::Word amount = readWord(state, inputOffsets[AMOUNT], amountWidth);
    // One undefined amount bit makes the whole result undefined, whereas undefined operand bits
    // just move along with the others.
    if (amount.defined != utils::bitMask(amountWidth) || inputOffsets[OPERAND] == UNCONNECTED_OFFSET)
        return makeUndefined(state, outputOffsets[0], width);

    // A width of 0 would make the rotation's modulo divide by zero.
    if (width != 0)
        shift(state, inputOffsets[OPERAND], outputOffsets[0], amount.value);
}

void Node_Shift::shift(sim::BitVectorState& state, size_t operand, size_t output, uint64_t amount) const {
    const size_t width = getOutputConnectionType(0).width;
    // Rotating 8 bits by 11 equals rotating them by 3; the other kinds stop at 8, where no bit is
    // kept.
    const size_t numVacated = m_kind == ROTATE ? amount % width : std::min(amount, width);
    const size_t numKept = width - numVacated;
    const bool left = m_direction == LEFT;
    // For 8 bits going left by 3, operand bits 0 to 4 land in output bits 3 to 7; a rotation then
    // puts operand bits 5 to 7 into output bits 0 to 2.
    state.copyRange(output + (left ? numVacated : 0), state, operand + (left ? 0 : numVacated), numKept);

    const size_t vacated = output + (left ? 0 : numKept);
    if (m_kind == ROTATE)
        state.copyRange(vacated, state, operand + (left ? numKept : 0), numVacated);
    else if (m_kind == ARITHMETIC)
        fillRange(state, vacated, numVacated, readWord(state, operand, 1, left ? 0 : width - 1));
    else
        fillRange(state, vacated, numVacated, {m_kind == FILL, 1});
}

} // namespace tsvl::hlim
