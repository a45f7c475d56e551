#pragma once

#include "tsvl/frontend/BVec.h"
#include "tsvl/frontend/Bit.h"

#include <initializer_list>
#include <span>

/// Vectors are unsigned. The narrower operand is widened by its expansion policy; the result is as wide as the wider
/// one, wraps around, and has no policy.
namespace tsvl {

[[nodiscard]] Bit operator!(const Bit& operand);
[[nodiscard]] Bit operator~(const Bit& operand);
[[nodiscard]] Bit operator&(const Bit& lhs, const Bit& rhs);
[[nodiscard]] Bit operator|(const Bit& lhs, const Bit& rhs);
[[nodiscard]] Bit operator^(const Bit& lhs, const Bit& rhs);
Bit& operator&=(Bit& lhs, const Bit& rhs);
Bit& operator|=(Bit& lhs, const Bit& rhs);
Bit& operator^=(Bit& lhs, const Bit& rhs);

[[nodiscard]] BVec operator~(const BVec& operand);
[[nodiscard]] BVec operator&(const BVec& lhs, const BVec& rhs);
[[nodiscard]] BVec operator|(const BVec& lhs, const BVec& rhs);
[[nodiscard]] BVec operator^(const BVec& lhs, const BVec& rhs);
BVec& operator&=(BVec& lhs, const BVec& rhs);
BVec& operator|=(BVec& lhs, const BVec& rhs);
BVec& operator^=(BVec& lhs, const BVec& rhs);

[[nodiscard]] BVec operator+(const BVec& lhs, const BVec& rhs);
[[nodiscard]] BVec operator-(const BVec& lhs, const BVec& rhs);
[[nodiscard]] BVec operator*(const BVec& lhs, const BVec& rhs);
[[nodiscard]] BVec operator/(const BVec& lhs, const BVec& rhs);
[[nodiscard]] BVec operator%(const BVec& lhs, const BVec& rhs);
BVec& operator+=(BVec& lhs, const BVec& rhs);
BVec& operator-=(BVec& lhs, const BVec& rhs);

[[nodiscard]] Bit operator==(const BVec& lhs, const BVec& rhs);
[[nodiscard]] Bit operator!=(const BVec& lhs, const BVec& rhs);
[[nodiscard]] Bit operator<(const BVec& lhs, const BVec& rhs);
[[nodiscard]] Bit operator>(const BVec& lhs, const BVec& rhs);
[[nodiscard]] Bit operator<=(const BVec& lhs, const BVec& rhs);
[[nodiscard]] Bit operator>=(const BVec& lhs, const BVec& rhs);

[[nodiscard]] Bit operator==(const Bit& lhs, const Bit& rhs);
[[nodiscard]] Bit operator!=(const Bit& lhs, const Bit& rhs);
/// The simulator cannot evaluate an ordering of single bits.
[[nodiscard]] Bit operator<(const Bit& lhs, const Bit& rhs);
[[nodiscard]] Bit operator>(const Bit& lhs, const Bit& rhs);
[[nodiscard]] Bit operator<=(const Bit& lhs, const Bit& rhs);
[[nodiscard]] Bit operator>=(const Bit& lhs, const Bit& rhs);

/// The input whose index is `selector`. Inputs that the selector is too narrow to reach are left out if it widens with
/// zeros, and are a design error otherwise.
[[nodiscard]] BVec mux(const ElementarySignal& selector, std::span<const BVec> inputs);
[[nodiscard]] BVec mux(const ElementarySignal& selector, std::initializer_list<BVec> inputs);

} // namespace tsvl
