/*
 * Builds the recipe piece by piece from the lowest bit up, with add methods that return the recipe
 * for chaining, and answers questions about the result.
 */
#include "tsvl/hlim/coreNodes/RewireOperation.h"

#include "tsvl/utils/Exceptions.h"

namespace tsvl::hlim {

RewireOperation& RewireOperation::addInput(size_t inputIdx, size_t inputOffset, size_t width) {
    if (width != 0)
        ranges.push_back({width, OutputRange::INPUT, inputIdx, inputOffset});
    return *this;
}

RewireOperation& RewireOperation::addConstant(OutputRange::Source type, size_t width) {
    // A piece marked INPUT would refer to bit 0 of input 0 here.
    TSVL_CHECK(type != OutputRange::INPUT);
    if (width != 0)
        ranges.push_back({width, type, 0, 0});
    return *this;
}

bool RewireOperation::isBitExtract(size_t& bitIndex) const {
    // Constant pieces also carry input index 0, so the source needs its own test. On failure
    // `bitIndex` stays untouched.
    if (ranges.size() != 1 || ranges[0].subwidth != 1 || ranges[0].source != OutputRange::INPUT ||
        ranges[0].inputIdx != 0)
        return false;
    bitIndex = ranges[0].inputOffset;
    return true;
}

size_t RewireOperation::getWidth() const {
    size_t width = 0;
    for (const OutputRange& range : ranges)
        width += range.subwidth;
    return width;
}

} // namespace tsvl::hlim
