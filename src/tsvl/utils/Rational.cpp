#include "tsvl/utils/Rational.h"

#include <boost/multiprecision/cpp_int.hpp>

#include <numeric>
#include <stdexcept>
#include <string>

namespace tsvl::utils {

Rational timeOfCycles(uint64_t cycles, const Rational& frequency) {
    if (frequency.numerator() == 0)
        return Rational(cycles) / frequency; // The library's error for a division by zero.

    // cycles * d / n, with d / n the period and so coprime: only the numerator can outgrow 64 bits.
    const uint64_t common = std::gcd(cycles, frequency.numerator());
    const uint64_t denominator = frequency.numerator() / common;
    const __uint128_t numerator = __uint128_t(cycles / common) * frequency.denominator();
    if (numerator > UINT64_MAX)
        throw std::runtime_error(std::to_string(cycles) + " cycles of the clock take " +
                                 boost::multiprecision::cpp_int(numerator / denominator).str() +
                                 " s, more than a simulation can count");
    return {uint64_t(numerator), denominator};
}

} // namespace tsvl::utils
