/*
 * Builds shifts and rotations in three ways. A constant amount becomes a rewire recipe, which
 * lists the result's bits from the lowest upwards; an amount carried by a signal becomes a shift
 * node; and the staged right shift chains conditional constant shifts. The operators with an
 * integer amount end in shiftConst(), while the named shifts differ only in the direction and kind
 * they pass to makeShiftNode().
 */
#include "tsvl/frontend/Shifts.h"

#include "tsvl/frontend/ConditionalScope.h"
#include "tsvl/frontend/DesignScope.h"
#include "tsvl/frontend/NodeBuilders.h"
#include "tsvl/frontend/Operators.h"
#include "tsvl/utils/Exceptions.h"

#include <algorithm>
#include <cstdlib>

namespace tsvl {

using hlim::Node_Shift;
using hlim::OutputRange;
using hlim::RewireOperation;

namespace {

// Adds the bit as separate ranges of width 1, because one range of width `count` would take its
// neighbours too.
void addCopies(RewireOperation& recipe, size_t input, size_t bit, size_t count) {
    for (size_t i = 0; i < count; ++i)
        recipe.addInput(input, bit, 1);
}

/// Appends what enters the `distance` vacated places.
void addFill(RewireOperation& recipe, const ConstShiftOp& op, size_t width, size_t distance) {
    const bool left = op.amount >= 0;
    // Rotation takes precedence over the fill flags, and copying an end bit over filling with
    // ones. When 8 bits rotate by 3, bits 5 to 7 re-enter at the bottom for a left rotation, and
    // bits 0 to 2 at the top for a right one.
    if (op.rotate)
        recipe.addInput(0, left ? width - distance : 0, distance);
    else if (left ? op.fillWithLsb : op.fillWithMsb)
        addCopies(recipe, 0, left ? 0 : width - 1, distance);
    else
        recipe.addConstant(op.fillWithOnes ? OutputRange::CONST_ONE : OutputRange::CONST_ZERO, distance);
}

BVec rewire(std::initializer_list<hlim::NodePort> inputs, RewireOperation recipe) {
    hlim::Node_Rewire* node = makeRewireNode(inputs);
    node->setOp(std::move(recipe));
    return BVec(SignalReadPort(node));
}

} // namespace

BVec shiftConst(const BVec& signal, const ConstShiftOp& op) {
    const size_t width = signal.size();
    // Going to 64 bits first keeps std::abs from overflowing on the lowest int.
    const auto magnitude = static_cast<size_t>(std::abs(int64_t{op.amount}));
    // For 8 bits, a rotation by 11 equals one by 3, while a shift by 11 is capped at 8 and vacates
    // the whole vector. The test for width 0 prevents a division by zero.
    const size_t distance = op.rotate && width != 0 ? magnitude % width : std::min(magnitude, width);

    RewireOperation recipe;
    // The order of the calls sets the position of the bits. Shifting 8 bits left by 3 appends
    // three fill bits and then source bits 0 to 4; shifting right by 3 appends source bits 3 to 7
    // and then the fill.
    if (op.amount >= 0) {
        addFill(recipe, op, width, distance);
        recipe.addInput(0, 0, width - distance);
    } else {
        recipe.addInput(0, distance, width - distance);
        addFill(recipe, op, width, distance);
    }
    return rewire({signal.readPort()}, std::move(recipe));
}

BVec rotateConst(const BVec& signal, int amount) {
    return shiftConst(signal, {.amount = amount, .rotate = true});
}

BVec operator<<(const BVec& signal, int amount) {
    TSVL_DESIGN_CHECK(amount >= 0, "Shifting by negative amount not allowed!");
    return shiftConst(signal, {.amount = amount});
}

BVec operator>>(const BVec& signal, int amount) {
    TSVL_DESIGN_CHECK(amount >= 0, "Shifting by negative amount not allowed!");
    return shiftConst(signal, {.amount = -amount});
}

BVec& operator<<=(BVec& signal, int amount) {
    return signal = signal << amount;
}

BVec& operator>>=(BVec& signal, int amount) {
    return signal = signal >> amount;
}

BVec makeShiftNode(const BVec& signal, const BVec& amount, Node_Shift::Direction direction, Node_Shift::Kind kind) {
    auto* node = DesignScope::createNode<Node_Shift>(direction, kind);
    node->connectOperand(signal.readPort());
    node->connectAmount(amount.readPort());
    return BVec(SignalReadPort(node));
}

BVec shiftLeft(const BVec& signal, const BVec& amount) {
    return makeShiftNode(signal, amount, Node_Shift::LEFT, Node_Shift::LOGIC);
}

BVec shiftLeftFill(const BVec& signal, const BVec& amount) {
    return makeShiftNode(signal, amount, Node_Shift::LEFT, Node_Shift::FILL);
}

BVec shiftLeftArith(const BVec& signal, const BVec& amount) {
    return makeShiftNode(signal, amount, Node_Shift::LEFT, Node_Shift::ARITHMETIC);
}

BVec shiftRight(const BVec& signal, const BVec& amount) {
    return makeShiftNode(signal, amount, Node_Shift::RIGHT, Node_Shift::LOGIC);
}

BVec shiftRightFill(const BVec& signal, const BVec& amount) {
    return makeShiftNode(signal, amount, Node_Shift::RIGHT, Node_Shift::FILL);
}

BVec shiftRightArith(const BVec& signal, const BVec& amount) {
    return makeShiftNode(signal, amount, Node_Shift::RIGHT, Node_Shift::ARITHMETIC);
}

BVec rotateLeft(const BVec& signal, const BVec& amount) {
    return makeShiftNode(signal, amount, Node_Shift::LEFT, Node_Shift::ROTATE);
}

BVec rotateRight(const BVec& signal, const BVec& amount) {
    return makeShiftNode(signal, amount, Node_Shift::RIGHT, Node_Shift::ROTATE);
}

BVec shiftRightStage(const BVec& signal, size_t distance, const Bit& arithmetic) {
    TSVL_DESIGN_CHECK(distance > 0 && distance <= signal.size(),
                      "Can't shift " + std::to_string(signal.size()) + " bits by " + std::to_string(distance) + '.');
    const Bit fill = arithmetic & signal.msb();

    RewireOperation recipe;
    recipe.addInput(0, distance, signal.size() - distance);
    // Input 1 is the single fill bit, which is repeated over the vacated top places.
    addCopies(recipe, 1, 0, distance);
    return rewire({signal.readPort(), fill.readPort()}, std::move(recipe));
}

BVec shiftRightStaged(const BVec& signal, const BVec& amount, const Bit& arithmetic) {
    // A signal of 8 bits needs an amount of 3 bits, whose stages shift by 1, 2 and 4. No stage
    // then exceeds the width, as shiftRightStage() demands.
    TSVL_DESIGN_CHECK(signal.size() == amount.getWidth().count(), "not implpemented");
    BVec result = signal;
    // The result is older than the scope of each IF, so it keeps its previous value while that bit
    // of the amount is 0. An amount of 5 takes effect in the stages for 1 and 4.
    for (size_t i = 0; i < amount.size(); ++i)
        IF (amount[i])
            result = shiftRightStage(result, size_t{1} << i, arithmetic);
    return result;
}

} // namespace tsvl
