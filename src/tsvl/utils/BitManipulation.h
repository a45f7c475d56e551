#pragma once

#include "tsvl/utils/Exceptions.h"

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>

namespace tsvl::utils {

/// The base-2 logarithm, rounded down.
template<std::integral T>
[[nodiscard]] constexpr T Log2(T v) {
    TSVL_CHECK(v > 0);
    return T(std::bit_width(uint64_t(v)) - 1);
}

/// The base-2 logarithm, rounded up: the bits needed to number `v` things.
template<std::integral T>
[[nodiscard]] constexpr T Log2C(T v) {
    TSVL_CHECK(v > 0);
    return T(std::bit_width(uint64_t(v) - 1));
}

/// A word whose `count` lowest bits are set.
template<std::unsigned_integral T = uint64_t>
[[nodiscard]] constexpr T bitMask(size_t count) {
    TSVL_CHECK(count <= sizeof(T) * 8);
    return count == sizeof(T) * 8 ? T(~T(0)) : T((T(1) << count) - 1);
}

/// `count` set bits from bit `start` on. Those that would lie above bit 63 are dropped.
[[nodiscard]] constexpr uint64_t bitMaskRange(size_t start, size_t count) {
    const uint64_t mask = bitMask(count);
    return start < 64 ? mask << start : 0;
}

/// The quotient rounded up, without overflow.
[[nodiscard]] constexpr uint64_t divideRoundingUp(uint64_t dividend, uint64_t divisor) {
    return dividend / divisor + (dividend % divisor != 0);
}

} // namespace tsvl::utils
