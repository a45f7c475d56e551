/*
 * Pins down how text, characters and integers turn into bits, and how bit widths print and
 * calculate. Parsing needs no design, while turning an integer into a BVec creates a constant node
 * and so needs a DesignScope. Integer constants also carry a policy that says how they may be
 * widened later, which text literals lack.
 */
#include "tsvl/frontend/Literals.h"

#include "support/Errors.h"
#include "tsvl/frontend/BVec.h"
#include "tsvl/frontend/DesignScope.h"
#include "tsvl/hlim/coreNodes/Node_Constant.h"
#include "tsvl/state/support/StateText.h"

#include <climits>

namespace tsvl::test {
namespace {

using utils::DesignError;

TEST(Literals, TextBecomesBits) {
    // A literal is an optional decimal width, a base letter and digits. Hex and octal digits count
    // in full, so x0a has eight bits, while decimal takes the fewest, so d0 has none. A width of
    // zero acts as if none were given, and an x among the digits makes that digit's bits
    // undefined.
    const std::pair<std::string, std::string> cases[] = {
        {"b0", "0"},
        {"12xF", "000000001111"},
        {"x0a", "00001010"},
        {"xX0", "XXXX0000"},
        {"8b1x", "0000001X"},
        {"o7x1", "111XXX001"},
        {"003o7", "111"},
        {"0xF", "1111"},
        {"d10", "1010"},
        {"9d300", "100101100"},
        {"4x", "0000"},
        {"x", ""},
        {"d", ""},
        {"d0", ""},
        {"d18446744073709551615", std::string(64, '1')},
        {"70d5", std::string(67, '0') + "101"},
        {"o5" + std::string(21, '0'), "101" + std::string(63, '0')},
        {"o1x" + std::string(21, '7'), "001XXX" + std::string(63, '1')},
    };
    for (const auto& [literal, bits] : cases)
        EXPECT_EQ(stateToText(parseBVec(literal)), bits) << literal;

    // The given width cuts off the upper bits: 101 becomes 01.
    EXPECT_EQ(stateToText(parseBVec(5, 2_b)), "01");
    EXPECT_EQ(stateToText(parseBit('X')) + stateToText(parseBit('1')) + stateToText(parseBit(false)), "X10");
}

TEST(Literals, MalformedTextIsRefused) {
    // The last two overflow by one: a width of 2^32 and a value of 2^64.
    for (const char* literal : {"", "32", "X1", "B0", "b102", "o8", "xg", "x1_0", " b0", "b0 ", "dx", "d-1", "d+1",
                                "-1d1", "4294967296b0", "d18446744073709551616"})
        EXPECT_ERROR(DesignError, "parsing of BVec literal failed", parseBVec(literal)) << literal;
    // Leading zeros count too: 4x0F holds only 15 but spells eight bits, and 2o3 spells three. For
    // decimal the value decides, and 300 needs nine bits.
    for (const char* literal : {"4x0F", "2o3", "1bxx", "8d300"})
        EXPECT_ERROR(DesignError, "width is to small for its value", parseBVec(literal)) << literal;
    EXPECT_ERROR(DesignError, "value == '0'", parseBit('2'));
}

TEST(Literals, IntegersTakeTheFewestBits) {
    const DesignScope design;
    const auto expectConstant = [](const BVec& vector, const std::string& bits, Expansion policy) {
        const SignalReadPort port = vector.readPort();
        EXPECT_EQ(stateToText(hlim::nodeCast<hlim::Node_Constant>(port.node)->getValue()), bits);
        EXPECT_EQ(port.expansionPolicy, policy) << bits;
    };
    expectConstant(0, "", Expansion::zero);
    expectConstant(255, "11111111", Expansion::zero);
    expectConstant(256u, "100000000", Expansion::zero);
    expectConstant(UINT_MAX, std::string(32, '1'), Expansion::zero);
    expectConstant(UINT64_MAX, std::string(64, '1'), Expansion::zero);
    // Unlike the other negatives here, -1 keeps the 32 bits of an int and widens with zeros, just
    // as UINT_MAX does.
    expectConstant(-1, std::string(32, '1'), Expansion::zero);
    expectConstant(-2, "10", Expansion::sign);
    expectConstant(-3, "101", Expansion::sign);
    // A sign bit is included, but no more than needed: 100 is -4 in three bits.
    expectConstant(-4, "100", Expansion::sign);
    expectConstant(INT_MIN, '1' + std::string(31, '0'), Expansion::sign);
    expectConstant("b01", "01", Expansion::none);
}

TEST(BitWidth, PrintsWithTheLargestUnitAndRefusesToWrap) {
    // A unit is used only if it divides exactly. 128000 is both 128 Kb and 125 Kib and prints in
    // Kb, while 131072000 reaches 125 Mib.
    const std::pair<BitWidth, std::string> cases[] = {
        {0_b, "0b"},         {8_b, "8b"},        {2000_b, "2Kb"},     {1024_b, "1Kib"},
        {128000_b, "128Kb"}, {3000000_b, "3Mb"}, {1048576_b, "1Mib"}, {131072000_b, "125Mib"}};
    for (const auto& [width, text] : cases)
        EXPECT_EQ((std::ostringstream() << width).str(), text);

    EXPECT_EQ((63_b).count(), uint64_t{1} << 63);
    // There are 2^64 values of 64 bits, one more than uint64_t can hold.
    EXPECT_ERROR(DesignError, "64 bits", (64_b).count());
    EXPECT_ERROR(DesignError, "l.divisibleBy(r)", 30_b / 4);
    EXPECT_ERROR(DesignError, "l.divisibleBy(r)", 0_b / 0_b);
    EXPECT_ERROR(DesignError, "4 bits from 3", 3_b - 4_b);
    EXPECT_ERROR(DesignError, "too many", BitWidth(UINT64_MAX) + 1_b);
    EXPECT_ERROR(DesignError, "too many", BitWidth(uint64_t{1} << 32) * (uint64_t{1} << 32));
}

} // namespace
} // namespace tsvl::test
