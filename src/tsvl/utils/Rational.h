#pragma once

#include <compare>
#include <concepts>
#include <cstdint>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <utility>

namespace tsvl::utils {

/// Thrown where the exact result of an operation on Rationals needs more than 64 bits in its numerator or
/// denominator. `figure` is that result, exactly, as "numerator/denominator".
class RationalOverflow : public std::overflow_error {
public:
    explicit RationalOverflow(const std::string& figure);

    [[nodiscard]] const std::string& figure() const { return m_figure; }

private:
    std::string m_figure;
};

/// Thrown where the exact result of a subtraction is below 0. `figure` is that result, "-numerator/denominator".
class NegativeRational : public std::domain_error {
public:
    explicit NegativeRational(const std::string& figure);

    [[nodiscard]] const std::string& figure() const { return m_figure; }

private:
    std::string m_figure;
};

/// An exact, normalised, non-negative fraction of 64-bit numerator and denominator: frequencies in Hz and times in
/// seconds. No operation rounds or wraps: one whose result does not fit throws a RationalOverflow.
class Rational {
public:
    constexpr Rational() = default;
    template<std::integral Integer>
    constexpr Rational(Integer value) : m_numerator(fromInteger(value)) {} // NOLINT(google-explicit-constructor)
    /// Throws a std::domain_error for a zero denominator.
    Rational(uint64_t numerator, uint64_t denominator);

    [[nodiscard]] constexpr uint64_t numerator() const { return m_numerator; }
    [[nodiscard]] constexpr uint64_t denominator() const { return m_denominator; }

    friend Rational operator+(const Rational& a, const Rational& b);
    friend Rational operator-(const Rational& a, const Rational& b);
    friend Rational operator*(const Rational& a, const Rational& b);
    friend Rational operator/(const Rational& a, const Rational& b);
    Rational& operator+=(const Rational& other) { return *this = *this + other; }
    Rational& operator-=(const Rational& other) { return *this = *this - other; }
    Rational& operator*=(const Rational& other) { return *this = *this * other; }
    Rational& operator/=(const Rational& other) { return *this = *this / other; }

    friend constexpr bool operator==(const Rational&, const Rational&) = default;
    template<std::integral Integer>
    friend constexpr bool operator==(const Rational& a, Integer b) {
        return a.m_denominator == 1 && std::cmp_equal(a.m_numerator, b);
    }
    friend constexpr std::strong_ordering operator<=>(const Rational& a, const Rational& b) {
        return __uint128_t(a.m_numerator) * b.m_denominator <=> __uint128_t(b.m_numerator) * a.m_denominator;
    }
    /// Any integer, also one that no Rational holds.
    template<std::integral Integer>
    friend constexpr std::strong_ordering operator<=>(const Rational& a, Integer b) {
        if (std::cmp_less(b, 0))
            return std::strong_ordering::greater;
        if (std::cmp_greater(b, UINT64_MAX))
            return std::strong_ordering::less;
        return __uint128_t(a.m_numerator) <=> __uint128_t(uint64_t(b)) * a.m_denominator;
    }

private:
    /// Of terms that are already coprime, and a denominator that is not 0.
    struct Reduced {};
    constexpr Rational(Reduced, uint64_t numerator, uint64_t denominator)
        : m_numerator(numerator), m_denominator(denominator) {}
    [[nodiscard]] static Rational fitting(__uint128_t numerator, __uint128_t denominator);
    [[nodiscard]] static Rational combine(const Rational& a, const Rational& b, bool subtract);

    template<std::integral Integer>
    static constexpr uint64_t fromInteger(Integer value) {
        if (std::cmp_less(value, 0))
            throw std::domain_error("a negative figure where a time or frequency is meant");
        return uint64_t(value);
    }

    uint64_t m_numerator = 0;
    uint64_t m_denominator = 1;
};

/// "3/2", as test output shows it.
std::ostream& operator<<(std::ostream& stream, const Rational& value);

/// The value as a float, or double, rounded as the quotient of the two.
template<class Float>
[[nodiscard]] Float rational_cast(const Rational& value) {
    if constexpr (std::integral<Float>)
        return Float(value.numerator() / value.denominator());
    else
        return Float(value.numerator()) / Float(value.denominator());
}

/// `scale` times `part` / `whole`, as the float nearest to it, ties to even: the fraction is formed exactly, in as many
/// bits as it needs, and rounded once.
[[nodiscard]] float ratioAsFloat(const Rational& part, const Rational& whole, uint64_t scale = 1);

/// How many whole times `step` fits into `time`, exactly. A RationalOverflow unless that fits into 64 bits.
[[nodiscard]] uint64_t wholeSteps(const Rational& time, const Rational& step);

/// How long `cycles` periods of a clock of `frequency` take, in seconds, exactly. Where that is more than a Rational
/// holds, a runtime error gives it in whole seconds.
[[nodiscard]] Rational timeOfCycles(uint64_t cycles, const Rational& frequency);

} // namespace tsvl::utils
