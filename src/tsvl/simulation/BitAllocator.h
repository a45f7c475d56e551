#pragma once

#include <array>
#include <cstddef>

namespace tsvl::sim {

/// Hands out bit ranges of a state. Values of up to 32 bits share words with others of their size class and never
/// straddle a word; wider ones own whole words.
class BitAllocator {
public:
    /// The offset of a new range. An empty range is placed at 0.
    [[nodiscard]] size_t allocate(size_t bits);

    /// Makes the next request of every size class start a new word.
    void flushBuckets() { m_buckets = {}; }

    /// Always a multiple of 64.
    [[nodiscard]] size_t getTotalSize() const { return m_totalSize; }

private:
    struct Bucket {
        size_t nextOffset = 0;
        size_t slotsLeft = 0;
    };

    std::array<Bucket, 6> m_buckets{}; ///< For 1, 2, 4, 8, 16 and 32 bits.
    size_t m_totalSize = 0;
};

} // namespace tsvl::sim
