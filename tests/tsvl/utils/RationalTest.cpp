#include "tsvl/utils/Rational.h"

#include "support/Errors.h"

#include <functional>
#include <tuple>

using namespace tsvl::utils;

namespace {

constexpr uint64_t TWO_TO_32 = uint64_t{1} << 32;
constexpr uint64_t TWO_TO_63 = uint64_t{1} << 63;

using Operation = std::function<Rational(const Rational&, const Rational&)>;

} // namespace

TEST(Rational, ComputesEveryResultThatFitsAndRefusesTheFirstThatDoesNot) {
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
    for (const auto& [name, operation, a, b, result] : fitting)
        EXPECT_EQ(operation(a, b), result) << name;

    const std::tuple<const char*, Operation, Rational, Rational, const char*> overflowing[] = {
        {"sum", plus, UINT64_MAX, 1, "18446744073709551616/1"},
        {"sum of fractions", plus, {UINT64_MAX, 2}, {1, 3}, "55340232221128654847/6"},
        {"sum beyond 128 bits",
         plus,
         {UINT64_MAX, UINT64_MAX - 1},
         {UINT64_MAX - 2, UINT64_MAX},
         "680564733841876926797622006347569561607/340282366920938463408034375210639556610"},
        {"difference", minus, {5, 2}, 3, "-1/2"},
        {"product", times, TWO_TO_32, TWO_TO_32, "18446744073709551616/1"},
        {"product's denominator", times, {1, TWO_TO_32}, {3, TWO_TO_32}, "3/18446744073709551616"},
        {"quotient", over, {1, 2}, TWO_TO_63, "1/18446744073709551616"},
    };
    for (const auto& [name, operation, a, b, figure] : overflowing) {
        try {
            (void)operation(a, b);
            ADD_FAILURE() << name << " did not overflow";
        } catch (const RationalOverflow& overflow) {
            EXPECT_EQ(overflow.figure(), figure) << name;
        }
    }
    EXPECT_ERROR(std::domain_error, "zero denominator", Rational(1) / 0);
    EXPECT_ERROR(std::domain_error, "zero denominator", Rational(1, 0));
    EXPECT_ERROR(std::domain_error, "negative", Rational(-1));
}

TEST(Rational, OrdersAndDividesExactlyNearTheEndOfItsRange) {
    // Their quotients differ only after 2^-64: a comparison through doubles would find them equal.
    EXPECT_GT(Rational(UINT64_MAX - 1, UINT64_MAX), Rational(UINT64_MAX - 2, UINT64_MAX - 1));
    EXPECT_GT(Rational(1, UINT64_MAX - 1), Rational(1, UINT64_MAX));
    EXPECT_EQ(Rational(6, 4), Rational(3, 2));

    EXPECT_EQ(wholeSteps(UINT64_MAX, 1), UINT64_MAX);
    EXPECT_EQ(wholeSteps({7, 2}, {1, 2}), 7u);
    EXPECT_EQ(wholeSteps({1, 3}, {1, 2}), 0u);
    EXPECT_ERROR(RationalOverflow, "36893488147419103230/1", wholeSteps(UINT64_MAX, {1, 2}));

    // The quotient of the two is past 64 bits, a float is not.
    EXPECT_FLOAT_EQ(ratioAsFloat({TWO_TO_63, 3}, {1, 3}, 100), 9.223372e20f);
    EXPECT_FLOAT_EQ(ratioAsFloat({1, UINT64_MAX}, {2, UINT64_MAX}, 100), 50);
    EXPECT_EQ(ratioAsFloat(0, 5), 0);
}
