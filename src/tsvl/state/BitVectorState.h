#pragma once

#include "tsvl/utils/BitManipulation.h"
#include "tsvl/utils/Exceptions.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <utility>
#include <vector>

namespace tsvl::sim {

struct DefaultConfig {
    using BaseType = uint64_t;
    static constexpr size_t NUM_BITS_PER_BLOCK = 64;
    enum Plane { VALUE, DEFINED, NUM_PLANES };
};

/// A vector of bits that read as 0, 1 or undefined: a plane of values and a plane of "defined" flags, index 0 least
/// significant. The value of an undefined bit means nothing. Bits at or above the size are 0 in both planes.
///
/// An access of size 0 touches nothing, wherever it starts. Accesses to bits and words are not checked against the
/// size; those to ranges are.
class BitVectorState {
public:
    using Config = DefaultConfig;
    using Plane = Config::Plane;

    BitVectorState() = default;
    /// `size` undefined bits.
    explicit BitVectorState(size_t size) { resize(size); }
    BitVectorState(const BitVectorState&) = default;
    BitVectorState& operator=(const BitVectorState&) = default;
    BitVectorState(BitVectorState&& other) noexcept { *this = std::move(other); }

    BitVectorState& operator=(BitVectorState&& other) noexcept {
        m_size = std::exchange(other.m_size, 0);
        m_planes = std::exchange(other.m_planes, {});
        return *this;
    }

    /// Compares both planes, so also the values of undefined bits.
    bool operator==(const BitVectorState&) const = default;

    [[nodiscard]] size_t size() const { return m_size; }
    [[nodiscard]] size_t getNumBlocks() const { return m_planes[Config::VALUE].size(); }

    /// Added bits are undefined.
    void resize(size_t size);

    /// The blocks of a plane, valid until the next resize or assignment. Writers keep the bits beyond the size 0.
    [[nodiscard]] uint64_t* data(Plane plane) { return m_planes[plane].data(); }
    [[nodiscard]] const uint64_t* data(Plane plane) const { return m_planes[plane].data(); }

    [[nodiscard]] bool get(Plane plane, size_t index) const {
        return (m_planes[plane][index / BLOCK] >> (index % BLOCK)) & 1;
    }

    void set(Plane plane, size_t index, bool bit) { insertNonStraddling(plane, index, 1, bit); }

    /// Bits of one block, in the low end of the result.
    [[nodiscard]] uint64_t extractNonStraddling(Plane plane, size_t start, size_t size) const {
        TSVL_CHECK(start % Config::NUM_BITS_PER_BLOCK + size <= Config::NUM_BITS_PER_BLOCK);
        return size == 0 ? 0 : (m_planes[plane][start / BLOCK] >> (start % BLOCK)) & utils::bitMask(size);
    }

    /// Writes the low `size` bits of `value` within one block.
    void insertNonStraddling(Plane plane, size_t start, size_t size, uint64_t value) {
        TSVL_CHECK(start % Config::NUM_BITS_PER_BLOCK + size <= Config::NUM_BITS_PER_BLOCK);
        if (size == 0)
            return;
        uint64_t& block = m_planes[plane][start / BLOCK];
        block ^= (block ^ (value << (start % BLOCK))) & utils::bitMaskRange(start % BLOCK, size);
    }

    /// Up to 64 bits at any position.
    [[nodiscard]] uint64_t extract(Plane plane, size_t start, size_t size) const {
        TSVL_CHECK(size <= Config::NUM_BITS_PER_BLOCK);
        const size_t head = BLOCK - start % BLOCK;
        if (size <= head)
            return extractNonStraddling(plane, start, size);
        return extractNonStraddling(plane, start, head) | extractNonStraddling(plane, start + head, size - head)
                                                              << head;
    }

    /// Writes up to 64 bits at any position.
    void insert(Plane plane, size_t start, size_t size, uint64_t value) {
        TSVL_CHECK(size <= Config::NUM_BITS_PER_BLOCK);
        const size_t head = BLOCK - start % BLOCK;
        if (size <= head)
            return insertNonStraddling(plane, start, size, value);
        insertNonStraddling(plane, start, head, value);
        insertNonStraddling(plane, start + head, size - head, value >> head);
    }

    void setRange(Plane plane, size_t start, size_t size, bool bit);

    /// Copies both planes. The source may be this state if the ranges do not overlap.
    void copyRange(size_t start, const BitVectorState& source, size_t sourceStart, size_t size);

    [[nodiscard]] BitVectorState extract(size_t start, size_t size) const;

private:
    static constexpr size_t BLOCK = Config::NUM_BITS_PER_BLOCK;

    void checkRange(size_t start, size_t size) const;

    size_t m_size = 0;
    std::array<std::vector<uint64_t>, Config::NUM_PLANES> m_planes;
};

/// Eight defined bits for each byte, the first byte lowest.
[[nodiscard]] BitVectorState createDefaultBitVectorState(size_t numBytes, const void* bytes);

/// The range is cut at the end of the state. Of an empty range, no bit and all bits are defined.
[[nodiscard]] bool anyDefined(const BitVectorState& state, size_t start = 0, size_t count = SIZE_MAX);
[[nodiscard]] bool allDefined(const BitVectorState& state, size_t start = 0, size_t count = SIZE_MAX);

/// Most significant bit first, 'X' where undefined. Hexadecimal if the stream is and the size is a multiple of 4.
std::ostream& operator<<(std::ostream& stream, const BitVectorState& state);

} // namespace tsvl::sim
