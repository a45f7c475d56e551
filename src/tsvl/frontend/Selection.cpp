/*
 * Computes selections whose arguments need checking first, namely strided ranges and symbols found
 * by index.
 */
#include "tsvl/frontend/Selection.h"

#include "tsvl/utils/Exceptions.h"

namespace tsvl {

Selection Selection::stridedRange(int64_t start, int64_t end, size_t stride) {
    TSVL_DESIGN_CHECK(stride > 0 && stride <= INT64_MAX);
    return {start, (end - start) / static_cast<int64_t>(stride), stride};
}

// Symbol 2 of 8 bits starts at bit 16. Index -1 gives the start -8, which counts from the end and
// so selects the last symbol.
Selection Selection::symbol(int64_t idx, BitWidth symbolWidth) {
    int64_t start = 0;
    const bool overflows = __builtin_mul_overflow(idx, symbolWidth.bits(), &start) || symbolWidth.bits() > INT64_MAX;
    TSVL_DESIGN_CHECK(symbolWidth > 0_b && !overflows, "There is no symbol " + std::to_string(idx) + " of " +
                                                           std::to_string(symbolWidth.bits()) + " bits.");
    return slice(start, static_cast<int64_t>(symbolWidth.bits()));
}

} // namespace tsvl
