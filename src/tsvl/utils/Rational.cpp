#include "tsvl/utils/Rational.h"

#include <numeric>
#include <stdexcept>
#include <string>

namespace tsvl::utils {

std::string toDecimal(__uint128_t number) {
    std::string digits;
    do {
        digits.insert(digits.begin(), char('0' + unsigned(number % 10)));
        number /= 10;
    } while (number != 0);
    return digits;
}

Rational timeOfCycles(uint64_t cycles, const Rational& frequency) {
    if (frequency.numerator() == 0)
        return Rational(cycles) / frequency; // The library's error for a division by zero.

    // cycles * d / n, with d / n the period and so coprime: only the numerator can outgrow 64 bits.
    const uint64_t common = std::gcd(cycles, frequency.numerator());
    const uint64_t denominator = frequency.numerator() / common;
    const __uint128_t numerator = __uint128_t(cycles / common) * frequency.denominator();
    if (numerator > UINT64_MAX)
        throw std::runtime_error(std::to_string(cycles) + " cycles of the clock take " +
                                 toDecimal(numerator / denominator) + " s, more than a simulation can count");
    return {uint64_t(numerator), denominator};
}

} // namespace tsvl::utils
