/*
 * Arithmetic and printing for bit counts. The operators test their operands before they compute,
 * so a sum, difference or product that would wrap around ends as a design error and not as a
 * small, wrong width. Dividing one width by another goes through the division by a number and so
 * shares its check.
 */
#include "tsvl/frontend/BitWidth.h"

#include "tsvl/utils/Exceptions.h"

#include <ostream>
#include <string>
#include <string_view>

namespace tsvl {

uint64_t BitWidth::count() const {
    TSVL_DESIGN_CHECK(value < 64, "A width of " + std::to_string(value) + " bits has too many values to count.");
    return uint64_t{1} << value;
}

BitWidth operator+(BitWidth l, BitWidth r) {
    TSVL_DESIGN_CHECK(r.value <= UINT64_MAX - l.value,
                      std::to_string(l.value) + " plus " + std::to_string(r.value) + " bits are too many.");
    return BitWidth(l.value + r.value);
}

BitWidth operator-(BitWidth l, BitWidth r) {
    TSVL_DESIGN_CHECK(r <= l, "Can't take " + std::to_string(r.value) + " bits from " + std::to_string(l.value) + '.');
    return BitWidth(l.value - r.value);
}

BitWidth operator*(BitWidth l, uint64_t r) {
    // Dividing the limit by r tests for overflow without causing it. Zero must be let through
    // first, or the test itself would divide by zero.
    TSVL_DESIGN_CHECK(r == 0 || l.value <= UINT64_MAX / r,
                      std::to_string(r) + " times " + std::to_string(l.value) + " bits are too many.");
    return BitWidth(l.value * r);
}

BitWidth operator/(BitWidth l, uint64_t r) {
    // Also refuses r == 0, because divisibleBy is false for a zero divisor.
    TSVL_DESIGN_CHECK(l.divisibleBy(r));
    return BitWidth(l.value / r);
}

uint64_t operator/(BitWidth l, BitWidth r) {
    return (l / r.value).value;
}

std::ostream& operator<<(std::ostream& stream, BitWidth width) {
    struct Unit {
        uint64_t size;
        std::string_view prefix;
    };
    // The first unit that divides the width wins, so 1024000 bits print as 1024Kb and not as
    // 1000Kib.
    constexpr Unit units[] = {{1000 * 1000, "M"}, {1024 * 1024, "Mi"}, {1000, "K"}, {1024, "Ki"}};

    // Zero is divisible by all of these units and would print as 0Mb without the first test.
    for (const auto& [size, prefix] : units)
        if (width.value != 0 && width.divisibleBy(size))
            return stream << width.value / size << prefix << 'b';
    return stream << width.value << 'b';
}

} // namespace tsvl
