#pragma once

#include <boost/rational.hpp>

#include <cstdint>
#include <utility>

namespace tsvl::utils {

/// An exact, normalised fraction: frequencies in Hz and times in seconds.
using Rational = boost::rational<uint64_t>;

/// How long `cycles` periods of a clock of `frequency` take, in seconds, exactly. Where that is more than a Rational
/// holds, a runtime error gives it in whole seconds.
[[nodiscard]] Rational timeOfCycles(uint64_t cycles, const Rational& frequency);

} // namespace tsvl::utils

namespace boost {

// Under C++20, the `rational == integer` of Boost 1.74 picks its own reversed form and recurses for ever. These
// overloads are better matches, for `!=` and either order of operands too.
#define TSVL_RATIONAL_EQUALS(Integer)                                                                                  \
    constexpr bool operator==(const tsvl::utils::Rational& a, Integer b) {                                             \
        return a.denominator() == 1 && std::cmp_equal(a.numerator(), b);                                               \
    }
TSVL_RATIONAL_EQUALS(int)
TSVL_RATIONAL_EQUALS(unsigned)
TSVL_RATIONAL_EQUALS(long)
TSVL_RATIONAL_EQUALS(unsigned long)
TSVL_RATIONAL_EQUALS(long long)
TSVL_RATIONAL_EQUALS(unsigned long long)
#undef TSVL_RATIONAL_EQUALS

} // namespace boost
