#pragma once

#include "tsvl/hlim/coreNodes/Node_Arithmetic.h"
#include "tsvl/hlim/coreNodes/Node_Compare.h"
#include "tsvl/hlim/coreNodes/Node_Logic.h"
#include "tsvl/utils/Exceptions.h"

#include <cstdint>

/// What the operator nodes compute, on up to 64 bits. The nodes' hooks and the simulator's compiled program both call
/// these, so they agree even in the values of undefined bits. Called with a constant operation, a kernel folds to a few
/// instructions.
///
/// A `mask` has the low bits set that a word uses; words are zero beyond it, going in and coming out. Some undefined
/// results keep the value plane that the output had, so those kernels also take its `previous` content.
namespace tsvl::hlim::kernel {

struct Word {
    uint64_t value = 0;
    uint64_t defined = 0;

    bool operator==(const Word&) const = default;
};

[[nodiscard]] constexpr Word undefined(Word previous) {
    return {previous.value, 0};
}

/// An unconnected operand is `Word{}`. NOT ignores `b`.
[[nodiscard]] constexpr Word logic(Node_Logic::Op op, Word a, Word b, uint64_t mask) {
    const uint64_t bothDefined = a.defined & b.defined;
    const uint64_t eitherZero = (a.defined & ~a.value) | (b.defined & ~b.value);
    const uint64_t eitherOne = (a.defined & a.value) | (b.defined & b.value);
    switch (op) {
    case Node_Logic::AND: return {a.value & b.value, bothDefined | eitherZero};
    case Node_Logic::NAND: return {(a.value & b.value) ^ mask, bothDefined | eitherZero};
    case Node_Logic::OR: return {a.value | b.value, bothDefined | eitherOne};
    case Node_Logic::NOR: return {(a.value | b.value) ^ mask, bothDefined | eitherOne};
    case Node_Logic::XOR: return {a.value ^ b.value, bothDefined};
    case Node_Logic::EQ: return {a.value ^ b.value ^ mask, bothDefined};
    case Node_Logic::NOT: return {a.value ^ mask, a.defined};
    }
    TSVL_FAIL("Unhandled case!");
}

[[nodiscard]] constexpr bool bothDefined(Word a, uint64_t maskA, Word b, uint64_t maskB) {
    return a.defined == maskA && b.defined == maskB;
}

[[nodiscard]] constexpr Word arithmetic(Node_Arithmetic::Op op, Word a, uint64_t maskA, Word b, uint64_t maskB,
                                        uint64_t mask, Word previous) {
    if (!bothDefined(a, maskA, b, maskB))
        return undefined(previous);
    switch (op) {
    case Node_Arithmetic::ADD: return {(a.value + b.value) & mask, mask};
    case Node_Arithmetic::SUB: return {(a.value - b.value) & mask, mask};
    case Node_Arithmetic::MUL: return {(a.value * b.value) & mask, mask};
    case Node_Arithmetic::DIV: return b.value ? Word{(a.value / b.value) & mask, mask} : undefined(previous);
    case Node_Arithmetic::REM: return b.value ? Word{(a.value % b.value) & mask, mask} : undefined(previous);
    }
    TSVL_FAIL("Unhandled case!");
}

[[nodiscard]] constexpr bool holds(Node_Compare::Op op, uint64_t a, uint64_t b) {
    switch (op) {
    case Node_Compare::EQ: return a == b;
    case Node_Compare::NEQ: return a != b;
    case Node_Compare::LT: return a < b;
    case Node_Compare::GT: return a > b;
    case Node_Compare::LEQ: return a <= b;
    case Node_Compare::GEQ: return a >= b;
    }
    TSVL_FAIL("Unhandled case!");
}

/// `a` has at least one bit; see Node_Compare::getZeroWidthResult for the other case.
[[nodiscard]] constexpr Word compare(Node_Compare::Op op, Word a, uint64_t maskA, Word b, uint64_t maskB,
                                     Word previous) {
    return bothDefined(a, maskA, b, maskB) ? Word{holds(op, a.value, b.value), 1} : undefined(previous);
}

/// The values of `first`, defined where `other` is known to be the same. Folded over its data inputs in order, this is
/// a multiplexer whose selector is undefined; an unconnected one takes part as `Word{}`.
[[nodiscard]] constexpr Word agree(Word first, Word other) {
    return {first.value, first.defined & other.defined & ~(first.value ^ other.value)};
}

/// A multiplexer with a one-bit selector and two connected data inputs.
[[nodiscard]] constexpr Word select(Word selector, Word whenZero, Word whenOne) {
    if (!selector.defined)
        return agree(whenZero, whenOne);
    return selector.value ? whenOne : whenZero;
}

} // namespace tsvl::hlim::kernel
