/*
 * Checks exact 64-bit fractions at the ends of their range, with figures worked out beyond that
 * range. The first test runs the four operators on operands just inside and just outside what
 * fits, and reads the exact result back from the exception. The second covers comparison and the
 * counting of whole steps. The last compares ratioAsFloat with arbitrary-precision arithmetic:
 * exactly turns a float into a fraction, and isNearest measures it and its neighbours against the
 * true ratio.
 */
#include "tsvl/utils/Rational.h"

#include "support/Errors.h"

#include <boost/multiprecision/cpp_int.hpp>
#include <gmock/gmock.h>

#include <bit>
#include <cmath>
#include <functional>
#include <random>
#include <tuple>

using namespace tsvl::utils;

namespace {

// 2^32 squared is 2^64, the first whole number past 64 bits, while (2^32 - 1)(2^32 + 1) is 2^64 -
// 1, the last that fits. Doubling 2^63 passes the end in the same way.
constexpr uint64_t TWO_TO_32 = uint64_t{1} << 32;
constexpr uint64_t TWO_TO_63 = uint64_t{1} << 63;

using Operation = std::function<Rational(const Rational&, const Rational&)>;

} // namespace

TEST(Rational, ComputesEveryResultThatFitsAndRefusesTheFirstThatDoesNot) {
    // The functors without a type argument take whatever operands they are given, so one Operation
    // type can hold all four operators and the tables can list them beside their operands.
    const Operation plus = std::plus<>();
    const Operation minus = std::minus<>();
    const Operation times = std::multiplies<>();
    const Operation over = std::divides<>();
    // The largest results that fit, each beside the smallest that does not, with its exact figure.
    const std::tuple<const char*, Operation, Rational, Rational, Rational> fitting[] = {
        {"sum", plus, UINT64_MAX - 1, 1, UINT64_MAX},
        {"sum of fractions", plus, {UINT64_MAX - 2, 2}, {1, 2}, (UINT64_MAX - 1) / 2},
        {"difference", minus, 5, 5, 0},
        {"product", times, TWO_TO_32 - 1, TWO_TO_32 + 1, UINT64_MAX},
        {"product of fractions", times, {UINT64_MAX, 2}, {6, UINT64_MAX}, 3},
        {"quotient", over, {1, 2}, TWO_TO_63 - 1, {1, UINT64_MAX - 1}},
    };
    // Some results fit only once reduced. (MAX - 2)/2 + 1/2 over the common denominator 4 has the
    // numerator 2 MAX - 2, past 64 bits, yet equals (MAX - 1)/2. Likewise MAX/2 * 6/MAX is 6 MAX /
    // 2 MAX before it becomes 3.
    for (const auto& [name, operation, a, b, result] : fitting)
        EXPECT_EQ(operation(a, b), result) << name;

    // The figure is the exact reduced result, even where it needs more than 128 bits. MAX/2 + 1/3
    // is (3 MAX + 2)/6. In the sum beyond 128 bits the numerator is 2 MAX^2 - 3 MAX + 2, close to
    // 2^129. A denominator that does not fit is refused just like a numerator.
    const std::tuple<const char*, Operation, Rational, Rational, const char*> overflowing[] = {
        {"sum", plus, UINT64_MAX, 1, "18446744073709551616/1"},
        {"sum of fractions", plus, {UINT64_MAX, 2}, {1, 3}, "55340232221128654847/6"},
        {"sum beyond 128 bits",
         plus,
         {UINT64_MAX, UINT64_MAX - 1},
         {UINT64_MAX - 2, UINT64_MAX},
         "680564733841876926797622006347569561607/340282366920938463408034375210639556610"},
        {"product", times, TWO_TO_32, TWO_TO_32, "18446744073709551616/1"},
        {"product's denominator", times, {1, TWO_TO_32}, {3, TWO_TO_32}, "3/18446744073709551616"},
        {"quotient", over, {1, 2}, TWO_TO_63, "1/18446744073709551616"},
    };
    for (const auto& [name, operation, a, b, figure] : overflowing) {
        try {
            (void)operation(a, b);
            // Reached only if the operation returned. An exception of an unrelated type is not
            // caught here and fails the whole test.
            ADD_FAILURE() << name << " did not overflow";
        } catch (const RationalOverflow& overflow) {
            EXPECT_EQ(overflow.figure(), figure) << name;
        }
    }
    // A difference below 0 is negative, whether or not its figure would also overflow.
    const std::tuple<Rational, Rational, const char*> negative[] = {
        {{5, 2}, 3, "-1/2"},
        {0, UINT64_MAX, "-18446744073709551615/1"},
        {{1, UINT64_MAX}, {1, UINT64_MAX - 1}, "-1/340282366920938463408034375210639556610"},
    };
    // 1/MAX - 1/(MAX - 1) is -1/(MAX (MAX - 1)): both below 0 and with a denominator past 64 bits.
    // It must be reported as negative, so the sign has to be decided before the range.
    for (const auto& [a, b, figure] : negative) {
        try {
            (void)(a - b);
            ADD_FAILURE() << a << " - " << b << " was not refused";
        } catch (const NegativeRational& refusal) {
            EXPECT_EQ(refusal.figure(), figure);
            EXPECT_THAT(refusal.what(), testing::HasSubstr("below 0"));
        } catch (const RationalOverflow& overflow) {
            ADD_FAILURE() << a << " - " << b << " was taken for an overflow: " << overflow.what();
        }
    }
    // A zero denominator is refused both when it comes from a division and when it is given
    // directly. A negative integer is refused at construction, not wrapped to a huge unsigned
    // value.
    EXPECT_ERROR(std::domain_error, "zero denominator", Rational(1) / 0);
    EXPECT_ERROR(std::domain_error, "zero denominator", Rational(1, 0));
    EXPECT_ERROR(std::domain_error, "negative", Rational(-1));
}

TEST(Rational, OrdersAndDividesExactlyNearTheEndOfItsRange) {
    // Their quotients differ only after 2^-64: a comparison through doubles would find them equal.
    EXPECT_GT(Rational(UINT64_MAX - 1, UINT64_MAX), Rational(UINT64_MAX - 2, UINT64_MAX - 1));
    // As doubles, MAX - 1 and MAX both round to 2^64, which would make these two equal. Only exact
    // products, wider than 64 bits, tell them apart.
    EXPECT_GT(Rational(1, UINT64_MAX - 1), Rational(1, UINT64_MAX));
    EXPECT_EQ(Rational(6, 4), Rational(3, 2));

    EXPECT_EQ(wholeSteps(UINT64_MAX, 1), UINT64_MAX);
    // The count is the quotient rounded down: 7/2 holds 1/2 seven times, and 1/3 holds it 2/3
    // times, so 0.
    EXPECT_EQ(wholeSteps({7, 2}, {1, 2}), 7u);
    EXPECT_EQ(wholeSteps({1, 3}, {1, 2}), 0u);
    // Halves in MAX number 2 MAX, which no longer fits the 64-bit count and is thrown with its
    // exact figure.
    EXPECT_ERROR(RationalOverflow, "36893488147419103230/1", wholeSteps(UINT64_MAX, {1, 2}));

    EXPECT_EQ(ratioAsFloat(0, 5), 0);
}

namespace {

using boost::multiprecision::cpp_int;
using boost::multiprecision::cpp_rational;

// Needs a finite value. For 1.0F, frexp gives 1/2 and the exponent 1; the mantissa becomes 2^23
// and the exponent -23, and 2^23 / 2^23 is 1 again. The integer conversion loses nothing, because
// a float has at most 24 significant bits.
cpp_rational exactly(float value) {
    int exponent = 0;
    // A float's mantissa, in [1/2, 1), times 2^24 is whole.
    const cpp_rational mantissa(int64_t(std::ldexp(std::frexp(value, &exponent), 24)));
    exponent -= 24;
    // The shift needs a count that is not negative, so a negative exponent divides by the power of
    // two instead.
    return exponent >= 0 ? mantissa * cpp_rational(cpp_int(1) << exponent)
                         : mantissa / cpp_rational(cpp_int(1) << -exponent);
}

/// Whether the last bit of the float's significand is 0.
bool isEven(float value) {
    return (std::bit_cast<uint32_t>(value) & 1) == 0;
}

/// Whether `value` is the float nearest to `exact`, ties to even: compared exactly with the floats on either side.
testing::AssertionResult isNearest(float value, const cpp_rational& exact) {
    // Halfway from the largest float, (2^24 - 1) 2^104, to the next power of two, rounding gives infinity.
    if (std::isinf(value) && exact >= cpp_rational((cpp_int(1) << 128) - (cpp_int(1) << 103)))
        return testing::AssertionSuccess();
    // Catches NaN and an infinity that the exact ratio does not justify. What follows needs a
    // finite value for exactly.
    if (!std::isfinite(value))
        return testing::AssertionFailure() << value << " for " << exact;
    const cpp_rational here = abs(exact - exactly(value));
    const bool even = isEven(value);
    // Comparing with the two adjacent floats is enough, since every other float lies further away
    // on the same side.
    for (const float other : {std::nextafter(value, -1.0F), std::nextafter(value, INFINITY)}) {
        // Infinity has no exact value to measure, and below 0 lies only the neighbour of 0 itself,
        // which is no candidate for a ratio of unsigned terms.
        if (std::isinf(other) || other < 0)
            continue;
        const cpp_rational there = abs(exact - exactly(other));
        // At equal distance the odd float loses. 2^24 + 1 lies 1 from both 2^24 and 2^24 + 2; the
        // significand of 2^24 ends in 0, so only 2^24 is accepted.
        if (there < here || (there == here && !even))
            return testing::AssertionFailure() << value << " for " << exact << ", where " << other << " is as near";
    }
    return testing::AssertionSuccess();
}

} // namespace

TEST(Rational, GivesTheNearestFloatOfEveryRatio) {
    constexpr uint64_t MAX = UINT64_MAX;
    // Each row is part, whole and scale, for part / whole * scale. MAX / (1/MAX) is already close
    // enough to 2^128 to round to infinity, and (1/MAX) / MAX is about 2^-128, below the smallest
    // normal float, 2^-126.
    const std::tuple<Rational, Rational, uint64_t> cases[] = {
        // Each product past what a float holds.
        {{MAX, MAX - 1}, {MAX - 2, MAX - 4}, 1},
        {{MAX, 1}, {1, MAX}, MAX},
        // Past 64 bits, and rounded once where two roundings would differ.
        {{TWO_TO_63, 3}, {1, 3}, 100},
        {{1, MAX}, {2, MAX}, 100},
        {(uint64_t{1} << 24) + 1, 3, 1},
        {{(uint64_t{1} << 40) + 3, 1}, {(uint64_t{1} << 41) + 1, 1}, 1},
        // Halfway between two floats, and close to that.
        {(uint64_t{1} << 24) + 1, 1, 1},
        {(uint64_t{1} << 24) + 3, 1, 1},
        {{(uint64_t{1} << 25) + 1, 2}, 1, 1},
        // Below the smallest normal float, and near the largest.
        {{1, MAX}, MAX, 1},
        {{1, 18'236'270'789'283'553'548U}, 16'692'661'152'624'066'514U, 1},
        {{3, MAX}, {MAX, 5}, 1},
        {{MAX, 1}, {1, MAX}, 1'000'000},
        {0, 5, 1},
        {1, 1, 1},
    };
    const auto exact = [](const Rational& part, const Rational& whole, uint64_t scale) {
        return cpp_rational(part.numerator(), part.denominator()) /
               cpp_rational(whole.numerator(), whole.denominator()) * scale;
    };
    for (const auto& [part, whole, scale] : cases)
        EXPECT_TRUE(isNearest(ratioAsFloat(part, whole, scale), exact(part, whole, scale)))
            << part << " / " << whole << " * " << scale;

    // The fixed seed makes a failing trial repeatable.
    std::mt19937_64 random(28);
    for (int trial = 0; trial < 2000; ++trial) {
        // Shifting by 0 to 63 bits spreads the terms over all magnitudes, where plain random words
        // would nearly all be close to 2^64. The lower limit of 1 keeps denominators and the whole
        // from being 0.
        const auto term = [&] { return std::max<uint64_t>(1, random() >> (random() % 64)); };
        const Rational part(term(), term());
        const Rational whole(term(), term());
        const uint64_t scale = term();
        ASSERT_TRUE(isNearest(ratioAsFloat(part, whole, scale), exact(part, whole, scale)))
            << part << " / " << whole << " * " << scale;
    }
}
