/*
 * Turns literals and plain integers into bit vectors that hold a value and a defined flag for each
 * bit. A literal is split at its first non-decimal character into stated width, base and digits.
 * The digits then go to one parser for the bases with a fixed number of bits per digit, or to
 * another for decimal. Both start from the integer overload, which supplies a defined vector of
 * the final width. Malformed text and values that do not fit end in a design error.
 */
#include "tsvl/frontend/Literals.h"

#include "tsvl/utils/Exceptions.h"

#include <algorithm>
#include <bit>
#include <charconv>

namespace tsvl {

using sim::BitVectorState;
using sim::DefaultConfig;

namespace {

constexpr std::string_view DECIMAL_DIGITS = "0123456789";
constexpr std::string_view TOO_NARROW = "string BVec constant width is to small for its value";

[[noreturn]] void rejectLiteral() {
    TSVL_DESIGN_FAIL("parsing of BVec literal failed (32xF, b0, ...)");
}

/// No digits read as 0.
template<class Number>
Number readNumber(std::string_view digits, int base) {
    // from_chars leaves this untouched on empty input. A literal without a width therefore yields
    // 0, which the parsers take as "no width stated".
    Number number = 0;
    const char* end = digits.data() + digits.size();
    const auto result = std::from_chars(digits.data(), end, number, base);
    // Comparing the end pointer refuses trailing characters, and the error code refuses overflow,
    // such as a stated width of 4294967296 in 32 bits.
    if (!digits.empty() && (result.ec != std::errc() || result.ptr != end))
        rejectLiteral();
    return number;
}

/// `bps` is the number of bits that a digit stands for.
BitVectorState parseDigits(std::string_view num, size_t bps, size_t statedWidth) {
    // Without a stated width the digits set it: "b010" gets 3 bits and "xF" gets 4. The vector
    // starts as defined zeros, so bits above the digits of "32xF" need no further work.
    BitVectorState ret = parseBVec(0, BitWidth(statedWidth != 0 ? statedWidth : num.size() * bps));
    const std::string_view digitSet = bps == 1 ? "01xX" : bps == 3 ? "01234567xX" : "0123456789abcdefABCDEFxX";
    if (num.find_first_not_of(digitSet) != std::string_view::npos)
        rejectLiteral();
    // The digits are counted, not the value: "4x0F" is refused because two hex digits take 8 bits.
    TSVL_DESIGN_CHECK(ret.size() >= num.size() * bps, TOO_NARROW);

    for (size_t i = 0; i < num.size(); ++i) {
        // The first digit is the most significant: in "xA5" the A lands at bit 4 and the 5 at bit
        // 0.
        const size_t offset = (num.size() - 1 - i) * bps;
        if (num[i] == 'x' || num[i] == 'X')
            ret.setRange(DefaultConfig::DEFINED, offset, bps, false);
        else
            ret.insert(DefaultConfig::VALUE, offset, bps, readNumber<uint64_t>(num.substr(i, 1), 16));
    }
    return ret;
}

BitVectorState parseDecimal(std::string_view digits, size_t statedWidth) {
    const auto value = readNumber<uint64_t>(digits, 10);
    // 300 needs 9 bits, so "d300" is 9 bits wide, "16d300" is 16, and "8d300" is refused.
    const size_t width = std::bit_width(value);
    BitVectorState ret = parseBVec(value, BitWidth(statedWidth != 0 ? statedWidth : width));
    TSVL_DESIGN_CHECK(ret.size() >= width, TOO_NARROW);
    return ret;
}

} // namespace

BitVectorState parseBit(char value) {
    TSVL_DESIGN_CHECK(value == '0' || value == '1' || value == 'x' || value == 'X');
    BitVectorState bit(1);
    // An x sets the value bit as well; the cleared DEFINED bit is what marks it as undefined.
    bit.set(DefaultConfig::VALUE, 0, value != '0');
    bit.set(DefaultConfig::DEFINED, 0, value == '0' || value == '1');
    return bit;
}

BitVectorState parseBit(bool value) {
    return parseBit(value ? '1' : '0');
}

BitVectorState parseBVec(std::string_view literal) {
    const size_t basePosition = literal.find_first_not_of(DECIMAL_DIGITS);
    // A literal of decimal digits alone, such as "42", names no base and is refused.
    if (basePosition == std::string_view::npos)
        rejectLiteral();
    const auto statedWidth = readNumber<uint32_t>(literal.substr(0, basePosition), 10);
    const std::string_view digits = literal.substr(basePosition + 1);

    switch (literal[basePosition]) {
    case 'x': return parseDigits(digits, 4, statedWidth);
    case 'o': return parseDigits(digits, 3, statedWidth);
    case 'b': return parseDigits(digits, 1, statedWidth);
    case 'd': return parseDecimal(digits, statedWidth);
    default: rejectLiteral();
    }
}

BitVectorState parseBVec(uint64_t value, BitWidth width) {
    BitVectorState state(width.bits());
    state.setRange(DefaultConfig::DEFINED, 0, state.size(), true);
    // `value` has 64 bits to give, so a wider state must not ask the insert for more.
    state.insert(DefaultConfig::VALUE, 0, std::min<size_t>(state.size(), 64), value);
    return state;
}

} // namespace tsvl
