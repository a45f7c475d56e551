/*
 * Turns exact rational seconds into whole femtoseconds and these into VHDL time literals, and
 * refuses runs too long for VHDL's TIME. Rounding happens in `interpolate`, which also records
 * whether anything was lost; the formatting functions rely on that flag when they choose a unit.
 * Products are formed in cpp_int, except in the check made at every tick, where 128 bits are
 * enough.
 */
#include "tsvl/export/vhdl/TestbenchTime.h"

#include "tsvl/utils/Exceptions.h"

#include <boost/multiprecision/cpp_int.hpp>

#include <array>
#include <cstdint>

namespace tsvl::vhdl {
namespace {

using boost::multiprecision::cpp_int;

constexpr std::array UNITS{"fs", "ps", "ns", "us", "ms", "sec"};

struct Literal {
    __uint128_t count;
    size_t unit; ///< Into UNITS.

    [[nodiscard]] std::string text() const { return cpp_int(count).str() + ' ' + UNITS[unit]; }
};

// An exact 2500000 fs becomes 2500 ps and stops there, as 2500 is no multiple of 1000. An exact
// zero climbs to "0 sec". A rounded time stays in femtoseconds even if its count would divide.
Literal inCoarsestUnit(Femtoseconds time) {
    Literal literal{time.count, 0};
    while (time.exact && literal.count % 1000 == 0 && literal.unit + 1 < UNITS.size())
        literal = {literal.count / 1000, literal.unit + 1};
    return literal;
}

/// Whether the whole femtoseconds of `numerator` / `denominator` seconds stay below 2^63: multiplied out, with no
/// division.
template<class Integer>
bool endsInVhdlTime(const Integer& numerator, const Integer& denominator) {
    // The one is added in the wide type because INT64_MAX + 1 would overflow in 64 bits.
    return numerator * FEMTOSECONDS_PER_SECOND < (Integer(INT64_MAX) + 1) * denominator;
}

[[noreturn]] void refuseVhdlTime(std::string_view testbench, const cpp_int& seconds, std::string_view prefix = {}) {
    utils::throwDesignError(__FILE__, __LINE__, "endsInVhdlTime",
                            std::string(prefix) + "The testbench '" + std::string(testbench) + "' would run for " +
                                seconds.str() +
                                " s, but the time of a VHDL simulation ends after 9223 s. Choose a shorter clock "
                                "period or fewer cycles.");
}

} // namespace

Femtoseconds interpolate(const utils::Rational& from, const utils::Rational& to, unsigned quarters) {
    // `quarters` must not exceed QUARTERS, or the unsigned subtraction wraps. Half way from 0 to
    // 1/100000000 s gives 2 * 10^15 over 4 * 10^8, which is 5000000 fs, exact.
    const cpp_int numerator = (cpp_int(from.numerator()) * to.denominator() * (QUARTERS - quarters) +
                               cpp_int(to.numerator()) * from.denominator() * quarters) *
                              FEMTOSECONDS_PER_SECOND;
    const cpp_int denominator = cpp_int(from.denominator()) * to.denominator() * QUARTERS;
    cpp_int quotient;
    cpp_int remainder;
    divide_qr(numerator, denominator, quotient, remainder);
    return {quotient.convert_to<__uint128_t>(), remainder.is_zero()};
}

uint32_t halfPeriodRemainder(const utils::Rational& frequency) {
    // The leading cpp_int keeps the whole product wide. At 300 MHz half a period is 1666666.666...
    // fs; scaled it is 1666666666666666, and the modulo leaves 666666666. The frequency must not
    // be zero.
    const cpp_int fractions = cpp_int(frequency.denominator()) * (FEMTOSECONDS_PER_SECOND / 2) * FEMTOSECOND_FRACTIONS /
                              frequency.numerator();
    return cpp_int(fractions % FEMTOSECOND_FRACTIONS).convert_to<uint32_t>();
}

void checkFitsVhdlTime(std::string_view testbench, const utils::Rational& time) {
    // Since this runs at every tick, in 128 bits: 2^64 times 10^15, and 2^63 times 2^64, fit.
    if (!endsInVhdlTime<__uint128_t>(time.numerator(), time.denominator()))
        refuseVhdlTime(testbench, time.numerator() / time.denominator());
}

void checkFitsVhdlTime(std::string_view testbench, uint64_t cycles, const utils::Rational& frequency,
                       std::string_view prefix) {
    // Up to 2^64 periods of up to 2^64 s: a product that only a wider integer holds.
    const cpp_int seconds = cpp_int(cycles) * frequency.denominator();
    // The run lasts `seconds` / `cyclesPerSecond`; `seconds` alone is just the numerator of that
    // fraction.
    const cpp_int cyclesPerSecond = frequency.numerator();
    if (!endsInVhdlTime(seconds, cyclesPerSecond))
        refuseVhdlTime(testbench, seconds / cyclesPerSecond, prefix);
}

std::string formatTime(Femtoseconds time) {
    return inCoarsestUnit(time).text();
}

std::vector<std::string> formatSplitTime(Femtoseconds time) {
    constexpr uint64_t MILLION = 1'000'000;
    const Literal whole = inCoarsestUnit(time);
    // Milliseconds and seconds stay whole, since no unit lies two steps above them.
    if (whole.count <= MILLION || whole.unit + 2 >= UNITS.size())
        return {whole.text()};
    // Two units up is a factor of a million: an exact 1234567891 fs becomes "1234 ns" and "567891
    // fs".
    return {Literal{whole.count / MILLION, whole.unit + 2}.text(), Literal{whole.count % MILLION, whole.unit}.text()};
}

} // namespace tsvl::vhdl
