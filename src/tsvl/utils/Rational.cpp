/*
 * Computes on fractions by forming intermediate products in 128 bits, cancelling common factors
 * and only then checking that both terms fit into 64 bits. The operators count on operands in
 * lowest terms and hand back the same, which lets equality compare term by term. Where a result
 * does not fit, unbounded integers rebuild it, so that the exception carries the exact figure. The
 * conversion to float also uses unbounded integers.
 */
#include "tsvl/utils/Rational.h"

#include <boost/multiprecision/cpp_int.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <ostream>

namespace tsvl::utils {

namespace {

using boost::multiprecision::cpp_int;

/// "numerator/denominator" in lowest terms.
std::string lowestTerms(const cpp_int& numerator, const cpp_int& denominator) {
    const cpp_int common = gcd(numerator, denominator);
    return cpp_int(numerator / common).str() + '/' + cpp_int(denominator / common).str();
}

[[noreturn]] void overflow(const cpp_int& numerator, const cpp_int& denominator) {
    throw RationalOverflow(lowestTerms(numerator, denominator));
}

/// The float nearest to `numerator` / `denominator`, ties to even, in the subnormal range too.
float nearestFloat(const cpp_int& numerator, const cpp_int& denominator) {
    if (numerator.is_zero())
        return 0;
    using Limits = std::numeric_limits<float>;
    // 2^exponent <= the quotient < 2^(exponent + 1).
    int64_t exponent = int64_t(msb(numerator)) - int64_t(msb(denominator));
    // The difference of the top bits is right or one too high. For 1/3 it is 0 - 1 = -1, but 1 <<
    // 1 = 2 is below 3, so the exponent becomes -2: 1/4 <= 1/3 < 1/2.
    if (exponent >= 0 ? numerator < (denominator << exponent) : (numerator << -exponent) < denominator)
        --exponent;
    // The weight of the float's last bit there, and the quotient in units of it.
    const int64_t last = std::max<int64_t>(exponent - (Limits::digits - 1), Limits::min_exponent - Limits::digits);
    // Shifting one side or the other up keeps both whole, so no bit is lost before the division.
    // For 1/3, `last` is -25 and 2^25 / 3 gives 11184810 units, remainder 2; twice that exceeds 3,
    // so the units go up to 11184811.
    const cpp_int dividend = last < 0 ? cpp_int(numerator << -last) : numerator;
    const cpp_int divisor = last > 0 ? cpp_int(denominator << last) : denominator;
    cpp_int units;
    cpp_int remainder;
    divide_qr(dividend, divisor, units, remainder);
    const int half = cpp_int(remainder << 1).compare(divisor);
    if (half > 0 || (half == 0 && bit_test(units, 0)))
        ++units;
    // At most 2^24, which a float holds, as it holds every power of two that this can scale it by: past the largest
    // float, ldexp gives infinity, as rounding does.
    return std::ldexp(units.convert_to<float>(), int(last));
}

// One step of Euclid brings the 128-bit operand below `small`, and so into 64 bits. `small` must
// not be 0.
uint64_t gcdWith(__uint128_t big, uint64_t small) {
    return std::gcd(uint64_t(big % small), small);
}

} // namespace

// The terms must already be coprime: others could be refused here although the reduced fraction
// fits.
Rational Rational::fitting(__uint128_t numerator, __uint128_t denominator) {
    if (numerator > UINT64_MAX || denominator > UINT64_MAX)
        overflow(cpp_int(numerator), cpp_int(denominator));
    return {Reduced{}, uint64_t(numerator), uint64_t(denominator)};
}

/// a + b or a - b, in the way of keeping the terms small that dividing by the denominators' divisor gives.
Rational Rational::combine(const Rational& a, const Rational& b, bool subtract) {
    const uint64_t common = std::gcd(a.m_denominator, b.m_denominator);
    const uint64_t aShare = a.m_denominator / common;
    const uint64_t bShare = b.m_denominator / common;
    const __uint128_t left = __uint128_t(a.m_numerator) * bShare;
    const __uint128_t right = __uint128_t(b.m_numerator) * aShare;
    // Below 0: the figure is that of b - a, with its sign.
    if (subtract && left < right)
        throw NegativeRational('-' + lowestTerms(cpp_int(right - left), cpp_int(a.m_denominator) * bShare));
    const __uint128_t numerator = subtract ? left - right : left + right;
    // A sum that wrapped is smaller than either addend. It could not fit anyway: 2^128 or more,
    // divided by a 64-bit divisor, still exceeds 64 bits.
    if (!subtract && numerator < left)
        overflow(cpp_int(left) + right, cpp_int(a.m_denominator) * bShare);
    if (numerator == 0)
        return {};
    // As both operands are reduced, only a factor of `common` can still be cancelled. For 1/6 +
    // 1/10, `common` is 2 and the sum 5 + 3 = 8, so 2 cancels and leaves 4 over 3 * (10 / 2) = 15.
    const uint64_t reduction = gcdWith(numerator, common);
    return fitting(numerator / reduction, __uint128_t(aShare) * (b.m_denominator / reduction));
}

RationalOverflow::RationalOverflow(const std::string& figure)
    : std::overflow_error("the exact figure " + figure + " is no fraction of two unsigned 64-bit numbers"),
      m_figure(figure) {}

NegativeRational::NegativeRational(const std::string& figure)
    : std::domain_error("the exact figure " + figure + " is below 0, where a time or frequency is meant"),
      m_figure(figure) {}

Rational::Rational(uint64_t numerator, uint64_t denominator) {
    if (denominator == 0)
        throw std::domain_error("bad rational: zero denominator");
    // gcd(0, d) is d, so a zero becomes 0/1, equal to the default value.
    const uint64_t common = std::gcd(numerator, denominator);
    m_numerator = numerator / common;
    m_denominator = denominator / common;
}

Rational operator+(const Rational& a, const Rational& b) {
    return Rational::combine(a, b, false);
}

Rational operator-(const Rational& a, const Rational& b) {
    return Rational::combine(a, b, true);
}

Rational operator*(const Rational& a, const Rational& b) {
    if (a.m_numerator == 0 || b.m_numerator == 0)
        return {};
    // Cancelling crosswise leaves the products coprime, as fitting() needs: 4/9 * 3/8 cancels 4
    // and 3 and gives 1/6.
    const uint64_t across = std::gcd(a.m_numerator, b.m_denominator);
    const uint64_t back = std::gcd(b.m_numerator, a.m_denominator);
    return Rational::fitting(__uint128_t(a.m_numerator / across) * (b.m_numerator / back),
                             __uint128_t(a.m_denominator / back) * (b.m_denominator / across));
}

Rational operator/(const Rational& a, const Rational& b) {
    if (b.m_numerator == 0)
        throw std::domain_error("bad rational: zero denominator");
    // The reciprocal of a reduced fraction is itself reduced, so the gcd is skipped.
    return a * Rational(Rational::Reduced{}, b.m_denominator, b.m_numerator);
}

std::ostream& operator<<(std::ostream& stream, const Rational& value) {
    return stream << value.numerator() << '/' << value.denominator();
}

float ratioAsFloat(const Rational& part, const Rational& whole, uint64_t scale) {
    if (whole.numerator() == 0)
        throw std::domain_error("bad rational: zero denominator");
    const cpp_int numerator = cpp_int(part.numerator()) * whole.denominator() * scale;
    const cpp_int denominator = cpp_int(part.denominator()) * whole.numerator();
    return nearestFloat(numerator, denominator);
}

uint64_t wholeSteps(const Rational& time, const Rational& step) {
    if (step.numerator() == 0)
        throw std::domain_error("bad rational: zero denominator");
    // Neither product can wrap in 128 bits, and the division drops the rest: 7/2 by 2/3 is 21 / 4,
    // so 5 steps.
    const __uint128_t steps =
        __uint128_t(time.numerator()) * step.denominator() / (__uint128_t(time.denominator()) * step.numerator());
    if (steps > UINT64_MAX)
        overflow(cpp_int(steps), 1);
    return uint64_t(steps);
}

Rational timeOfCycles(uint64_t cycles, const Rational& frequency) {
    // Only an overflow is reworded. A zero frequency leaves as the division's std::domain_error,
    // so the message never divides by 0.
    try {
        return Rational(cycles) / frequency;
    } catch (const RationalOverflow&) {
        throw std::runtime_error(std::to_string(cycles) + " cycles of the clock take " +
                                 cpp_int(cpp_int(cycles) * frequency.denominator() / frequency.numerator()).str() +
                                 " s, more than a simulation can count");
    }
}

} // namespace tsvl::utils
