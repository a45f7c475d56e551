/*
 * Builds selection logic over vectors that have one slot for each selector value. Both muxFlat
 * overloads share buildMuxChain and differ in the `selects` overload that it picks. demuxFlat and
 * decoder go the other way and compare the selector with every index to fill the slots.
 */
#include "tsvl/frontend/FlatMux.h"

#include "tsvl/frontend/Area.h"
#include "tsvl/frontend/ConditionalScope.h"
#include "tsvl/frontend/Operators.h"
#include "tsvl/frontend/Pack.h"
#include "tsvl/utils/Exceptions.h"

namespace tsvl {

namespace {

Bit selects(const BVec& selector, uint64_t index) {
    return selector == index;
}

/// Only ever asked for element 1.
const Bit& selects(const Bit& selector, uint64_t) {
    return selector;
}

template<class Selector>
BVec buildMuxChain(Selector selector, BVec flatArray) {
    const Area area("flat_mux", true);
    setName(selector, "selector");
    setName(flatArray, "flat_array");

    // A selector of 2 bits gives a count of 4; with an array of 32 bits each element has 8, and
    // element 2 starts at bit 16.
    const uint64_t count = BitWidth(selector.width()).count();
    const BitWidth elementWidth = flatArray.getWidth() / count;
    const auto element = [&](uint64_t index) -> const BVec& {
        return flatArray(Selection::slice(int64_t(index * elementWidth.bits()), int64_t(elementWidth.bits())));
    };

    // Element 0 needs no comparison: it is what remains when no other index matches. At most one
    // index can match, so the order of the assignments doesn't affect the result.
    BVec selected = element(0);
    for (uint64_t index = 1; index < count; ++index)
        IF (selects(selector, index))
            selected = element(index);
    setName(selected, "selected");
    return selected;
}

} // namespace

BVec muxFlat(const BVec& selector, const BVec& flat_array) {
    return buildMuxChain(selector, flat_array);
}

BVec muxFlat(const Bit& selector, const BVec& flat_array) {
    TSVL_DESIGN_CHECK(flat_array.getWidth().divisibleBy(2), "flat array must be evenly divisible");
    return buildMuxChain(selector, flat_array);
}

BVec demuxFlat(const BVec& selector, const Bit& value, const Bit& defaultValue) {
    // Every slot starts at the default, and each condition replaces only its own. A selector of 2
    // bits with value 2 changes bits[2] alone.
    std::vector<Bit> bits(selector.getWidth().count(), defaultValue);
    for (size_t index = 0; index < bits.size(); ++index)
        IF (selects(selector, index))
            bits[index] = value;
    return pack(bits);
}

BVec decoder(const BVec& selector) {
    const uint64_t count = selector.getWidth().count();
    internal::PackVisitor bits;
    for (uint64_t index = 0; index < count; ++index)
        bits.collect(selects(selector, index));
    return bits.concatenate();
}

} // namespace tsvl
