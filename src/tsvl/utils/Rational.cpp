#include "tsvl/utils/Rational.h"

#include <boost/multiprecision/cpp_int.hpp>

#include <numeric>
#include <ostream>

namespace tsvl::utils {

namespace {

using boost::multiprecision::cpp_int;

[[noreturn]] void overflow(const cpp_int& numerator, const cpp_int& denominator) {
    const cpp_int common = gcd(numerator, denominator);
    throw RationalOverflow(cpp_int(numerator / common).str() + '/' + cpp_int(denominator / common).str());
}

Rational combine(const Rational& a, const Rational& b, bool subtract);

/// Where a - b is below 0: its figure is that of b - a.
[[noreturn]] void negative(const Rational& a, const Rational& b) {
    try {
        const Rational below = combine(b, a, true);
        throw RationalOverflow('-' + std::to_string(below.numerator()) + '/' + std::to_string(below.denominator()));
    } catch (const RationalOverflow& overflow) {
        if (overflow.figure().starts_with('-'))
            throw;
        throw RationalOverflow('-' + overflow.figure());
    }
}

/// Of numbers that are already coprime.
Rational fitting(__uint128_t numerator, __uint128_t denominator) {
    if (numerator > UINT64_MAX || denominator > UINT64_MAX)
        overflow(cpp_int(numerator), cpp_int(denominator));
    return {uint64_t(numerator), uint64_t(denominator)};
}

uint64_t gcdWith(__uint128_t big, uint64_t small) {
    return std::gcd(uint64_t(big % small), small);
}

/// a + b or a - b, in the way of keeping the terms small that dividing by the denominators' divisor gives.
Rational combine(const Rational& a, const Rational& b, bool subtract) {
    const uint64_t common = std::gcd(a.denominator(), b.denominator());
    const uint64_t aShare = a.denominator() / common;
    const uint64_t bShare = b.denominator() / common;
    const __uint128_t left = __uint128_t(a.numerator()) * bShare;
    const __uint128_t right = __uint128_t(b.numerator()) * aShare;
    if (subtract && left < right)
        negative(a, b);
    const __uint128_t numerator = subtract ? left - right : left + right;
    if (!subtract && numerator < left)
        overflow(cpp_int(left) + right, cpp_int(a.denominator()) * bShare);
    if (numerator == 0)
        return {};
    const uint64_t reduction = gcdWith(numerator, common);
    return fitting(numerator / reduction, __uint128_t(aShare) * (b.denominator() / reduction));
}

} // namespace

RationalOverflow::RationalOverflow(const std::string& figure)
    : std::overflow_error("the exact figure " + figure + " is no fraction of two unsigned 64-bit numbers"),
      m_figure(figure) {}

Rational::Rational(uint64_t numerator, uint64_t denominator) {
    if (denominator == 0)
        throw std::domain_error("bad rational: zero denominator");
    const uint64_t common = std::gcd(numerator, denominator);
    m_numerator = numerator / common;
    m_denominator = denominator / common;
}

Rational operator+(const Rational& a, const Rational& b) {
    return combine(a, b, false);
}

Rational operator-(const Rational& a, const Rational& b) {
    return combine(a, b, true);
}

Rational operator*(const Rational& a, const Rational& b) {
    if (a.m_numerator == 0 || b.m_numerator == 0)
        return {};
    const uint64_t across = std::gcd(a.m_numerator, b.m_denominator);
    const uint64_t back = std::gcd(b.m_numerator, a.m_denominator);
    return fitting(__uint128_t(a.m_numerator / across) * (b.m_numerator / back),
                   __uint128_t(a.m_denominator / back) * (b.m_denominator / across));
}

Rational operator/(const Rational& a, const Rational& b) {
    if (b.m_numerator == 0)
        throw std::domain_error("bad rational: zero denominator");
    Rational inverse;
    inverse.m_numerator = b.m_denominator;
    inverse.m_denominator = b.m_numerator;
    return a * inverse;
}

std::ostream& operator<<(std::ostream& stream, const Rational& value) {
    return stream << value.numerator() << '/' << value.denominator();
}

float ratioAsFloat(const Rational& part, const Rational& whole, uint64_t scale) {
    if (whole.numerator() == 0)
        throw std::domain_error("bad rational: zero denominator");
    const cpp_int numerator = cpp_int(part.numerator()) * whole.denominator() * scale;
    const cpp_int denominator = cpp_int(part.denominator()) * whole.numerator();
    const cpp_int common = gcd(numerator, denominator);
    if (common == 0)
        return 0;
    return cpp_int(numerator / common).convert_to<float>() / cpp_int(denominator / common).convert_to<float>();
}

uint64_t wholeSteps(const Rational& time, const Rational& step) {
    if (step.numerator() == 0)
        throw std::domain_error("bad rational: zero denominator");
    const __uint128_t steps =
        __uint128_t(time.numerator()) * step.denominator() / (__uint128_t(time.denominator()) * step.numerator());
    if (steps > UINT64_MAX)
        overflow(cpp_int(steps), 1);
    return uint64_t(steps);
}

Rational timeOfCycles(uint64_t cycles, const Rational& frequency) {
    if (frequency.numerator() == 0)
        return Rational(cycles) / frequency; // The error of a division by zero.

    // cycles * d / n, with d / n the period and so coprime: only the numerator can outgrow 64 bits.
    const uint64_t common = std::gcd(cycles, frequency.numerator());
    const uint64_t denominator = frequency.numerator() / common;
    const __uint128_t numerator = __uint128_t(cycles / common) * frequency.denominator();
    if (numerator > UINT64_MAX)
        throw std::runtime_error(std::to_string(cycles) + " cycles of the clock take " +
                                 cpp_int(numerator / denominator).str() + " s, more than a simulation can count");
    return {uint64_t(numerator), denominator};
}

} // namespace tsvl::utils
