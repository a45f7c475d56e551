#pragma once

#include "tsvl/frontend/BitWidth.h"

#include <cstddef>
#include <cstdint>

namespace tsvl {

/// A request for some bits of a vector.
struct Selection {
    /// A negative start counts from the end of the vector.
    int64_t start = 0;
    /// A negative width is that much less than the width of the vector.
    int64_t width = 0;
    size_t stride = 1;
    /// All bits from `start` on, whatever `width` says.
    bool untilEnd = false;

    [[nodiscard]] static Selection all() { return from(0); }
    [[nodiscard]] static Selection from(int64_t start) { return {start, 0, 1, true}; }
    /// Without bit `end`.
    [[nodiscard]] static Selection range(int64_t start, int64_t end) { return {start, end - start}; }
    [[nodiscard]] static Selection rangeIncl(int64_t start, int64_t last) { return range(start, last + 1); }
    [[nodiscard]] static Selection stridedRange(int64_t start, int64_t end, size_t stride);
    [[nodiscard]] static Selection slice(int64_t offset, int64_t size) { return {offset, size}; }
    [[nodiscard]] static Selection stridedSlice(int64_t offset, int64_t size, size_t stride) {
        return {offset, size, stride};
    }
    /// Symbol `idx` of a vector of equally wide symbols.
    [[nodiscard]] static Selection symbol(int64_t idx, BitWidth symbolWidth);
};

} // namespace tsvl
