/*
 * Implements the operators on Bit and BVec, and the multiplexer, as graph construction: calling
 * one adds nodes to the design and computes no value. Binary operators pass both operands as a
 * pair to a node builder and wrap the port it returns. Compound assignments build the plain
 * operator's node and then assign it to the left side, so they follow the rules of that
 * assignment.
 */
#include "tsvl/frontend/Operators.h"

#include "tsvl/frontend/DesignScope.h"
#include "tsvl/frontend/NodeBuilders.h"
#include "tsvl/hlim/coreNodes/Node_Multiplexer.h"
#include "tsvl/utils/Exceptions.h"

#include <algorithm>

namespace tsvl {

using hlim::Node_Arithmetic;
using hlim::Node_Compare;
using hlim::Node_Logic;

// Logical and bitwise negation are the same node on a single bit.
Bit operator!(const Bit& operand) {
    return ~operand;
}

Bit operator~(const Bit& operand) {
    return Bit(makeLogicNode(Node_Logic::NOT, operand));
}

Bit operator&(const Bit& lhs, const Bit& rhs) {
    return Bit(makeLogicNode(Node_Logic::AND, {lhs, rhs}));
}

Bit operator|(const Bit& lhs, const Bit& rhs) {
    return Bit(makeLogicNode(Node_Logic::OR, {lhs, rhs}));
}

Bit operator^(const Bit& lhs, const Bit& rhs) {
    return Bit(makeLogicNode(Node_Logic::XOR, {lhs, rhs}));
}

// The right side is evaluated before the assignment, so the new node reads the previous value of
// `lhs` and does not feed itself. The same holds for the other compound operators.
Bit& operator&=(Bit& lhs, const Bit& rhs) {
    return lhs = lhs & rhs;
}

Bit& operator|=(Bit& lhs, const Bit& rhs) {
    return lhs = lhs | rhs;
}

Bit& operator^=(Bit& lhs, const Bit& rhs) {
    return lhs = lhs ^ rhs;
}

BVec operator~(const BVec& operand) {
    return BVec(makeLogicNode(Node_Logic::NOT, operand));
}

BVec operator&(const BVec& lhs, const BVec& rhs) {
    return BVec(makeLogicNode(Node_Logic::AND, {lhs, rhs}));
}

BVec operator|(const BVec& lhs, const BVec& rhs) {
    return BVec(makeLogicNode(Node_Logic::OR, {lhs, rhs}));
}

BVec operator^(const BVec& lhs, const BVec& rhs) {
    return BVec(makeLogicNode(Node_Logic::XOR, {lhs, rhs}));
}

BVec& operator&=(BVec& lhs, const BVec& rhs) {
    return lhs = lhs & rhs;
}

BVec& operator|=(BVec& lhs, const BVec& rhs) {
    return lhs = lhs | rhs;
}

BVec& operator^=(BVec& lhs, const BVec& rhs) {
    return lhs = lhs ^ rhs;
}

BVec operator+(const BVec& lhs, const BVec& rhs) {
    return BVec(makeArithmeticNode(Node_Arithmetic::ADD, {lhs, rhs}));
}

BVec operator-(const BVec& lhs, const BVec& rhs) {
    return BVec(makeArithmeticNode(Node_Arithmetic::SUB, {lhs, rhs}));
}

BVec operator*(const BVec& lhs, const BVec& rhs) {
    return BVec(makeArithmeticNode(Node_Arithmetic::MUL, {lhs, rhs}));
}

// Quotient and remainder are separate nodes: using / and % on the same operands creates two.
BVec operator/(const BVec& lhs, const BVec& rhs) {
    return BVec(makeArithmeticNode(Node_Arithmetic::DIV, {lhs, rhs}));
}

BVec operator%(const BVec& lhs, const BVec& rhs) {
    return BVec(makeArithmeticNode(Node_Arithmetic::REM, {lhs, rhs}));
}

BVec& operator+=(BVec& lhs, const BVec& rhs) {
    return lhs = lhs + rhs;
}

BVec& operator-=(BVec& lhs, const BVec& rhs) {
    return lhs = lhs - rhs;
}

// The outcome is a Bit signal in the design, not a C++ bool known while the design is being built.
Bit operator==(const BVec& lhs, const BVec& rhs) {
    return Bit(makeCompareNode(Node_Compare::EQ, {lhs, rhs}));
}

Bit operator!=(const BVec& lhs, const BVec& rhs) {
    return Bit(makeCompareNode(Node_Compare::NEQ, {lhs, rhs}));
}

Bit operator<(const BVec& lhs, const BVec& rhs) {
    return Bit(makeCompareNode(Node_Compare::LT, {lhs, rhs}));
}

Bit operator>(const BVec& lhs, const BVec& rhs) {
    return Bit(makeCompareNode(Node_Compare::GT, {lhs, rhs}));
}

Bit operator<=(const BVec& lhs, const BVec& rhs) {
    return Bit(makeCompareNode(Node_Compare::LEQ, {lhs, rhs}));
}

Bit operator>=(const BVec& lhs, const BVec& rhs) {
    return Bit(makeCompareNode(Node_Compare::GEQ, {lhs, rhs}));
}

Bit operator==(const Bit& lhs, const Bit& rhs) {
    return Bit(makeCompareNode(Node_Compare::EQ, {lhs, rhs}));
}

Bit operator!=(const Bit& lhs, const Bit& rhs) {
    return Bit(makeCompareNode(Node_Compare::NEQ, {lhs, rhs}));
}

// Single bits are ordered as numbers, so this holds only when `lhs` is 0 and `rhs` is 1.
Bit operator<(const Bit& lhs, const Bit& rhs) {
    return Bit(makeCompareNode(Node_Compare::LT, {lhs, rhs}));
}

Bit operator>(const Bit& lhs, const Bit& rhs) {
    return Bit(makeCompareNode(Node_Compare::GT, {lhs, rhs}));
}

Bit operator<=(const Bit& lhs, const Bit& rhs) {
    return Bit(makeCompareNode(Node_Compare::LEQ, {lhs, rhs}));
}

Bit operator>=(const Bit& lhs, const Bit& rhs) {
    return Bit(makeCompareNode(Node_Compare::GEQ, {lhs, rhs}));
}

// Selects inputs[selector]. Inputs that the selector cannot reach are either dropped or a design
// error, depending on the selector's expansion policy.
BVec mux(const ElementarySignal& selector, std::span<const BVec> inputs) {
    // The search for the widest input below dereferences its result, which needs at least one
    // element.
    TSVL_DESIGN_CHECK(!inputs.empty());
    const SignalReadPort selPort = selector.readPort();
    // The width is tested first because the count for 64 bits, 2^64, does not fit in 64 bits; so
    // wide a selector reaches any possible number of inputs anyway. A 2-bit selector has a count
    // of 4, so a fifth input enters this branch.
    if (const BitWidth selectorWidth(selector.width()); selectorWidth < 64_b && selectorWidth.count() < inputs.size()) {
        TSVL_DESIGN_CHECK(selPort.expansionPolicy == Expansion::zero,
                          "The number of mux inputs is larger than can be addressed with it's selector input's width!");
        // A zero-expanding selector would only gain zeros at the top, so the inputs beyond its
        // count could never be chosen. With 2 bits and 5 inputs, the first 4 remain.
        inputs = inputs.first(selectorWidth.count());
    }
    // Taken after the cut, so a dropped input cannot widen the result.
    const BitWidth width = std::ranges::max_element(inputs, {}, &BVec::size)->getWidth();

    auto* multiplexer = DesignScope::createNode<hlim::Node_Multiplexer>(inputs.size());
    multiplexer->connectSelector(selPort);
    // A node has one output width, so narrower inputs are expanded to the widest: with inputs of 4
    // and 8 bits, the first is expanded to 8.
    for (size_t i = 0; i < inputs.size(); ++i)
        multiplexer->connectInput(i, inputs[i].readPort().expand(width, hlim::ConnectionType::BITVEC));
    return BVec(SignalReadPort(multiplexer));
}

BVec mux(const ElementarySignal& selector, std::initializer_list<BVec> inputs) {
    // The span selects the other overload, so this does not call itself. The list's elements
    // outlive the call, and the span is not kept after it.
    return mux(selector, std::span(inputs));
}

} // namespace tsvl
