/*
 * Rounds small requests up to a power of two and serves them from per-size buckets, which refill
 * by requesting a whole word.
 */
#include "tsvl/simulation/BitAllocator.h"

#include <bit>
#include <utility>

namespace tsvl::sim {

size_t BitAllocator::allocate(size_t bits) {
    if (bits == 0)
        return 0;
    if (bits > 32)
        return std::exchange(m_totalSize, m_totalSize + (bits + 63) / 64 * 64);

    // Five bits take a slot of 8 from bucket 3, so eight such requests fill one word.
    const size_t slotSize = std::bit_ceil(bits);
    Bucket& bucket = m_buckets[std::countr_zero(slotSize)];
    if (bucket.slotsLeft == 0)
        bucket = {.nextOffset = allocate(64), .slotsLeft = 64 / slotSize};
    --bucket.slotsLeft;
    return std::exchange(bucket.nextOffset, bucket.nextOffset + slotSize);
}

} // namespace tsvl::sim
