/*
 * Turns text such as "10 ns" into an exact frequency in Hz without going through floating point.
 * The parser consumes a string_view from the front: blanks, a decimal number, blanks, a unit,
 * blanks, and then nothing more. The number is kept as digits and an exponent, cut to whole
 * thousandths, and combined with the unit's factor, as a divisor for periods and as a multiplier
 * for frequencies. Bad input ends in a std::runtime_error that quotes the text.
 */
#include "tsvl/frontend/ClockFrequency.h"

#include "tsvl/utils/Text.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <stdexcept>
#include <string>

namespace tsvl {

using hlim::ClockRational;

namespace {

constexpr std::string_view BLANKS = " \t\n\v\f\r";
constexpr std::string_view DIGITS = "0123456789";

struct Unit {
    std::string_view name;
    bool isPeriod;
    /// The frequency in Hz of one such unit.
    uint64_t hertz;
};

// The names must be in lower case, because findUnit converts the spelling before it compares.
constexpr Unit UNITS[] = {
    {"ps", true, 1'000'000'000'000},
    {"ns", true, 1'000'000'000},
    {"us", true, 1'000'000},
    {"ms", true, 1'000},
    {"s", true, 1},
    {"hz", false, 1},
    {"khz", false, 1'000},
    {"mhz", false, 1'000'000},
    {"ghz", false, 1'000'000'000},
    {"thz", false, 1'000'000'000'000},
};

/// The value `digits` * 10^`exponent`. It stays text because a double would turn 2.01 into 2.00999...
struct Decimal {
    bool negative = false;
    // All digits without the point: 156.25 is "15625" with an exponent of -2.
    std::string digits;
    int64_t exponent = 0;
};

// Cuts the longest run of the given characters off the front of text and returns it. The run may
// be empty, or the whole text.
std::string_view takeWhile(std::string_view& text, std::string_view characters) {
    const std::string_view run = text.substr(0, text.find_first_not_of(characters));
    text.remove_prefix(run.size());
    return run;
}

/// The next character if it is one of `characters`, else 0.
char takeOneOf(std::string_view& text, std::string_view characters) {
    if (text.empty() || characters.find(text.front()) == std::string_view::npos)
        return 0;
    const char taken = text.front();
    text.remove_prefix(1);
    return taken;
}

std::optional<uint64_t> toNumber(std::string_view digits) {
    uint64_t number = 0;
    // Only overflow gives nothing. An empty string leaves number at 0, which toThousandths relies
    // on when it has cut off all digits.
    if (std::from_chars(digits.data(), digits.data() + digits.size(), number).ec == std::errc::result_out_of_range)
        return std::nullopt;
    return number;
}

std::optional<Decimal> takeDecimal(std::string_view& text) {
    Decimal number;
    number.negative = takeOneOf(text, "+-") == '-';
    number.digits = takeWhile(text, DIGITS);
    // Digits may be missing on one side of the point: ".5" and "5." both count as numbers, but "."
    // alone does not.
    if (takeOneOf(text, ".")) {
        const std::string_view fraction = takeWhile(text, DIGITS);
        number.digits += fraction;
        number.exponent = -std::ssize(fraction);
    }
    if (number.digits.empty())
        return std::nullopt;

    if (takeOneOf(text, "eE")) {
        const int64_t sign = takeOneOf(text, "+-") == '-' ? -1 : 1;
        const std::string_view digits = takeWhile(text, DIGITS);
        // An "e" must be followed by digits, so "1e ns" is no number.
        if (digits.empty())
            return std::nullopt;
        // Any larger exponent has the same effect: the number overflows or vanishes.
        number.exponent +=
            sign * static_cast<int64_t>(std::min<uint64_t>(toNumber(digits).value_or(INT32_MAX), INT32_MAX));
    }
    return number;
}

/// Rounded towards zero; nothing if that does not fit.
std::optional<uint64_t> toThousandths(const Decimal& number) {
    // A digit other than 0 followed by 20 zeros is at least 10^20, more than 64 bits hold. Zero
    // stays zero, however many zeros follow.
    constexpr int64_t ZEROS_THAT_OVERFLOW = 20;
    // The shift multiplies by 1000 in text form. 156.25 is "15625" with exponent -2, so one zero
    // is added: 156250. 0.0004 is "00004" with exponent -4, so the last digit is cut, which leaves
    // 0. The lower bound keeps the new length from going below zero.
    const int64_t shift = std::clamp<int64_t>(number.exponent + 3, -std::ssize(number.digits), ZEROS_THAT_OVERFLOW);
    std::string digits = number.digits;
    digits.resize(static_cast<size_t>(std::ssize(digits) + shift), '0');
    return toNumber(digits);
}

const Unit& findUnit(std::string_view spelling, std::string_view wholeText) {
    const std::string name = utils::toLower(spelling);
    const auto* unit = std::ranges::find(UNITS, name, &Unit::name);
    if (unit == std::end(UNITS))
        throw std::runtime_error("unknown clock period unit '" + utils::printable(name) +
                                 "'. must be one of (ps, ns, us, ms, s, Hz, KHz, MHz, GHz, THz), in '" +
                                 utils::printable(wholeText) + '\'');
    return *unit;
}

// Catches words such as "inf" and "-nan", which would otherwise be reported as a missing unit. It
// takes the view by value, so the caller's position does not move.
bool isNonFinite(std::string_view text) {
    takeOneOf(text, "+-");
    takeOneOf(text, ".");
    return utils::equalsIgnoringCase(text.substr(0, 3), "inf") || utils::equalsIgnoringCase(text.substr(0, 3), "nan");
}

[[noreturn]] void rejectValue(std::string_view text) {
    throw std::runtime_error("clock period or frequency '" + utils::printable(text) + "' is out of range");
}

} // namespace

ClockRational parseClockFrequency(std::string_view text) {
    std::string_view rest = text;
    takeWhile(rest, BLANKS);
    if (isNonFinite(rest))
        rejectValue(text);

    const std::optional<Decimal> number = takeDecimal(rest);
    takeWhile(rest, BLANKS);
    // Without a number nothing counts as a unit, which findUnit refuses.
    const std::string_view unitName = number ? rest.substr(0, rest.find_first_of(BLANKS)) : "";
    // Throws for the empty name too, so from here on number holds a value.
    const Unit& unit = findUnit(unitName, text);
    rest.remove_prefix(unitName.size());
    takeWhile(rest, BLANKS);
    if (!rest.empty())
        throw std::runtime_error("clock period or frequency '" + utils::printable(text) +
                                 "' goes on after its unit: '" + utils::printable(rest) + '\'');

    const std::optional<uint64_t> thousandths = toThousandths(*number);
    // The sign alone decides, so "-0 ns" is refused as well.
    if (number->negative || !thousandths)
        rejectValue(text);
    // Tested after the cut to thousandths: "0.0004 ns" ends up here too, since its period would
    // become the denominator 0.
    if (unit.isPeriod && *thousandths == 0)
        throw std::runtime_error("bad rational: zero denominator: the clock period '" + utils::printable(text) +
                                 "' is 0 in its first three decimals");
    // The factor of 1000 makes up for counting in thousandths: 10 ns gives 10^12 / 10000, which is
    // 100 MHz.
    if (unit.isPeriod)
        return {unit.hertz * 1000, *thousandths};

    const ClockRational hertzPerThousandth(unit.hertz, 1000);
    // Tested before the multiplication, which could overflow. 156.25 MHz is 156250 thousandths of
    // 1000 Hz each, or 156250000 Hz.
    if (*thousandths > UINT64_MAX / hertzPerThousandth.numerator())
        rejectValue(text);
    return hertzPerThousandth * *thousandths;
}

} // namespace tsvl
