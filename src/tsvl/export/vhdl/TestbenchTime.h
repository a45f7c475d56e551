#pragma once

#include "tsvl/utils/Rational.h"

#include <string>
#include <string_view>
#include <vector>

/// The simulator's exact times in the whole units that a testbench can wait for. Nothing here overflows, whatever the
/// clock's frequency.
namespace tsvl::vhdl {

/// A time in the finest unit of VHDL, rounded down.
struct Femtoseconds {
    __uint128_t count = 0;
    bool exact = true;
};

/// What `interpolate` divides the way from one time to the next into.
inline constexpr unsigned QUARTERS = 4;

/// The moment `quarters` quarters of the way from one time to a later one.
[[nodiscard]] Femtoseconds interpolate(const utils::Rational& from, const utils::Rational& to, unsigned quarters);

inline constexpr uint64_t FEMTOSECONDS_PER_SECOND = 1'000'000'000'000'000;
inline constexpr uint32_t FEMTOSECOND_FRACTIONS = 1'000'000'000;

/// What whole femtoseconds leave of half a period, in FEMTOSECOND_FRACTIONS.
[[nodiscard]] uint32_t halfPeriodRemainder(const utils::Rational& frequency);

/// A VHDL literal, "2500 ps", in the coarsest unit that holds the time exactly, else in femtoseconds.
[[nodiscard]] std::string formatTime(Femtoseconds time);
/// The same as two literals that add up to the time, where the count would be above a million.
[[nodiscard]] std::vector<std::string> formatSplitTime(Femtoseconds time);

/// Throws a design error unless a testbench can run until `time`: GHDL counts femtoseconds in 64 signed bits, so the
/// time of its simulations ends after 9223 s, and it stops there as if the testbench had passed.
void checkFitsVhdlTime(std::string_view testbench, const utils::Rational& time);
/// The same for a run of `cycles` periods of a clock of `frequency`, however long that is. `prefix` begins the text:
/// where the configuration gives what makes the run so long.
void checkFitsVhdlTime(std::string_view testbench, uint64_t cycles, const utils::Rational& frequency,
                       std::string_view prefix = {});

/// A time that tells cheaply how far another is from it.
class Picoseconds {
public:
    explicit Picoseconds(const utils::Rational& seconds = {}) : m_denominator(seconds.denominator()) {
        const __uint128_t scaled = __uint128_t(seconds.numerator()) * 1'000'000'000'000;
        m_whole = scaled / m_denominator;
        m_remainder = uint64_t(scaled - m_whole * m_denominator);
    }

    /// The exact distance, rounded down.
    [[nodiscard]] __uint128_t since(const Picoseconds& earlier) const {
        const bool borrow =
            __uint128_t(m_remainder) * earlier.m_denominator < __uint128_t(earlier.m_remainder) * m_denominator;
        return m_whole - earlier.m_whole - borrow;
    }

    [[nodiscard]] __uint128_t roundedDown() const { return m_whole; }

    bool operator==(const Picoseconds&) const = default;

private:
    __uint128_t m_whole;
    uint64_t m_remainder;
    uint64_t m_denominator;
};

} // namespace tsvl::vhdl
