#pragma once

#include "tsvl/frontend/BVec.h"
#include "tsvl/hlim/coreNodes/Node_Shift.h"

/// Every result is as wide as the value that was shifted.
namespace tsvl {

/// A shift by a constant, which is mere wiring. Vacated bits are 0 unless a flag says otherwise.
struct ConstShiftOp {
    /// Positive towards the top bit.
    int amount = 0;
    /// For right shifts.
    bool fillWithMsb = false;
    /// For left shifts.
    bool fillWithLsb = false;
    bool rotate = false;
    bool fillWithOnes = false;
};

[[nodiscard]] BVec shiftConst(const BVec& signal, const ConstShiftOp& op);
[[nodiscard]] BVec rotateConst(const BVec& signal, int amount);

[[nodiscard]] BVec operator<<(const BVec& signal, int amount);
[[nodiscard]] BVec operator>>(const BVec& signal, int amount);
BVec& operator<<=(BVec& signal, int amount);
BVec& operator>>=(BVec& signal, int amount);

[[nodiscard]] BVec makeShiftNode(const BVec& signal, const BVec& amount, hlim::Node_Shift::Direction direction,
                                 hlim::Node_Shift::Kind kind);

/// Plain shifts fill with zeros, "Fill" shifts with ones, "Arith" shifts with the bit at the vacated end.
[[nodiscard]] BVec shiftLeft(const BVec& signal, const BVec& amount);
[[nodiscard]] BVec shiftLeftFill(const BVec& signal, const BVec& amount);
[[nodiscard]] BVec shiftLeftArith(const BVec& signal, const BVec& amount);
[[nodiscard]] BVec shiftRight(const BVec& signal, const BVec& amount);
[[nodiscard]] BVec shiftRightFill(const BVec& signal, const BVec& amount);
[[nodiscard]] BVec shiftRightArith(const BVec& signal, const BVec& amount);
[[nodiscard]] BVec rotateLeft(const BVec& signal, const BVec& amount);
[[nodiscard]] BVec rotateRight(const BVec& signal, const BVec& amount);

/// Fills with the top bit while `arithmetic` is 1, else with zeros. The distance runs from 1 to the width.
[[nodiscard]] BVec shiftRightStage(const BVec& signal, size_t distance, const Bit& arithmetic);
/// A barrel shifter with one such stage for each bit of `amount`, which must address exactly the bits of `signal`.
[[nodiscard]] BVec shiftRightStaged(const BVec& signal, const BVec& amount, const Bit& arithmetic);

} // namespace tsvl
