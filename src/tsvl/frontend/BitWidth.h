#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <iosfwd>

namespace tsvl {

/// A number of bits. It is a type of its own because `v = 8_b` sizes a vector while `v = 8` gives it a value.
struct BitWidth {
    constexpr BitWidth() = default;
    constexpr explicit BitWidth(uint64_t bits) : value(bits) {}

    [[nodiscard]] constexpr uint64_t bits() const { return value; }

    /// How many values fit in this width. From 64 bits on that is a design error.
    [[nodiscard]] uint64_t count() const;

    /// Nothing is divisible by zero.
    [[nodiscard]] constexpr bool divisibleBy(uint64_t divisor) const { return divisor != 0 && value % divisor == 0; }
    [[nodiscard]] constexpr bool divisibleBy(BitWidth divisor) const { return divisibleBy(divisor.value); }

    constexpr auto operator<=>(const BitWidth&) const = default;

    uint64_t value = 0;
};

constexpr BitWidth operator""_b(unsigned long long bits) {
    return BitWidth(bits);
}

/// Overflow, a negative result and a remainder are design errors.
[[nodiscard]] BitWidth operator+(BitWidth l, BitWidth r);
[[nodiscard]] BitWidth operator-(BitWidth l, BitWidth r);
[[nodiscard]] BitWidth operator*(BitWidth l, uint64_t r);
[[nodiscard]] BitWidth operator/(BitWidth l, uint64_t r);
[[nodiscard]] uint64_t operator/(BitWidth l, BitWidth r);

/// With the largest unit that divides the width: 8b, 2Kb, 1Kib, 3Mb, 1Mib.
std::ostream& operator<<(std::ostream& stream, BitWidth width);

} // namespace tsvl
