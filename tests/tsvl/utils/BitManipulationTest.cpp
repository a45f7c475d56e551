/*
 * Tests the integer logarithms, the bit masks and the Rational arithmetic at the edges of their
 * ranges, where shifts, sign conversions and 64-bit products would go wrong.
 */
#include "tsvl/utils/BitManipulation.h"

#include "support/Errors.h"
#include "tsvl/utils/Rational.h"

#include <tuple>

using namespace tsvl::utils;

TEST(BitManipulation, LogarithmsStepAtPowersOfTwo) {
    EXPECT_EQ(Log2(1), 0);
    EXPECT_EQ(Log2C(1), 0);
    // With 3 bits the power is 8: Log2 gives 2 for 7 and 3 for 8, while Log2C, which rounds up,
    // gives 3 for 8 and 4 for 9.
    for (uint64_t bits = 2; bits < 64; ++bits) {
        const uint64_t power = uint64_t{1} << bits;
        EXPECT_EQ(Log2(power - 1), bits - 1);
        EXPECT_EQ(Log2(power), bits);
        EXPECT_EQ(Log2C(power), bits);
        EXPECT_EQ(Log2C(power + 1), bits + 1);
    }
    EXPECT_EQ(Log2C(UINT64_MAX), 64u);
    EXPECT_ERROR(InternalError, "v > 0", Log2C(0u));
    EXPECT_ERROR(InternalError, "v > 0", Log2(-4));
}

TEST(BitManipulation, MasksReachBothEndsOfAWord) {
    EXPECT_EQ(bitMask(0), 0u);
    EXPECT_EQ(bitMask(64), UINT64_MAX);
    EXPECT_EQ(bitMask<uint8_t>(8), 0xFF);
    EXPECT_EQ(bitMaskRange(3, 2), 0b11000u);
    // Of the eight bits asked for, only 62 and 63 lie inside the word. The rest is cut off without
    // an error.
    EXPECT_EQ(bitMaskRange(62, 8), uint64_t{3} << 62);
    // Starts just past the word, where a plain shift by 64 would be undefined in C++.
    EXPECT_EQ(bitMaskRange(64, 1), 0u);
    EXPECT_ERROR(InternalError, "count <= sizeof(T) * 8", bitMask<uint32_t>(33));
    EXPECT_ERROR(InternalError, "count <= sizeof(T) * 8", bitMaskRange(0, 65));
}

TEST(Rational, ComparesWithIntegersWithoutRecursing) {
    const Rational two(4, 2);
    EXPECT_TRUE(two == 2 && 2u == two && two == uint64_t{2} && 2ull == two && two == 2l);
    // Converted to unsigned, -1 would equal UINT64_MAX, so the last comparison has to look at the
    // sign.
    EXPECT_TRUE(two != 3 && uint64_t{0} != two && Rational(2, 3) != 2 && Rational(UINT64_MAX) != -1);
    EXPECT_TRUE(two <= 2u && two >= uint64_t{2} && two > 1u && !(two < 2u));
    EXPECT_TRUE(two / Rational(1, 2) == 4);
    // Every Rational lies above a negative number, which none holds.
    EXPECT_TRUE(two > -1 && -1 < two && Rational(0) > INT64_MIN && Rational(0) >= -1 && !(Rational(0) <= -1));
    // These values lie so close together that a comparison through double would take them for
    // equal.
    EXPECT_TRUE(Rational(UINT64_MAX - 1, UINT64_MAX) < 1 && Rational(UINT64_MAX) <= UINT64_MAX &&
                Rational(UINT64_MAX) > UINT64_MAX - 1 && (Rational(7, 2) <=> short{3}) > 0);
}

TEST(Rational, GivesTheTimeOfCyclesExactlyOrItsTrueLength) {
    // Each row holds cycles, frequency and time: 6 cycles at 4/3 Hz take 9/2 s.
    const std::tuple<uint64_t, Rational, Rational> exact[] = {
        {6, {4, 3}, {9, 2}},
        {0, 7, 0},
        {UINT64_MAX, 1, UINT64_MAX},
        // Cycles times the denominator would wrap, where reducing first does not.
        {UINT64_MAX, {UINT64_MAX, 2}, 2},
    };
    for (const auto& [cycles, frequency, time] : exact)
        EXPECT_EQ(timeOfCycles(cycles, frequency), time) << cycles << " / " << frequency;

    // 1034 times the denominator is 117 above UINT64_MAX. The message must still give the true
    // length and not the wrapped one.
    EXPECT_ERROR(std::runtime_error, "1034 cycles of the clock take 18446744073709551732 s,",
                 timeOfCycles(1034, {1, 17'840'178'020'995'698}));
    EXPECT_ERROR(std::runtime_error, "take 340282366920938463426481119284349108225 s",
                 timeOfCycles(UINT64_MAX, {1, UINT64_MAX}));
    // 2^63 cycles at half a hertz take 2^64 s, the first whole number that no longer fits.
    EXPECT_ERROR(std::runtime_error, "take 18446744073709551616 s", timeOfCycles(uint64_t{1} << 63, {1, 2}));
}
