#pragma once

#include "tsvl/frontend/CompoundWalk.h"
#include "tsvl/scl/StreamSource.h"

#include <numeric>

namespace tsvl::scl {

/// In software. The other operand if one of them is 0.
[[nodiscard]] constexpr uint64_t gcd(uint64_t a, uint64_t b) {
    return std::gcd(a, b);
}

/// Two numbers with their handshake: the consumer drives `ready`, the producer the rest.
struct GCDOperands {
    BVec a;
    BVec b;
    Bit valid;
    Bit ready;

    TSVL_COMPOUND(a, b, valid, ready)
};

/// The greatest common divisor by Stein's algorithm, on the current clock. It never finishes if just one operand is 0.
/// Each of the two stages works on one pair at a time, and can answer in the cycle in which it takes it.
[[nodiscard]] StreamSource<BVec> binaryGCD(GCDOperands& input, size_t stepsPerCycle);

/// Gives the odd part of the divisor in `a`, and the number of common factors of two in `b`.
[[nodiscard]] GCDOperands binaryGCDStage(GCDOperands& input, size_t stepsPerCycle);
/// Shifts `a` left by `b`.
[[nodiscard]] StreamSource<BVec> binaryGCDShiftStage(GCDOperands& input, size_t stepsPerCycle);

} // namespace tsvl::scl
