/*
 * Works on ranges of a two-plane bit vector by cutting them at the edges of 64-bit blocks. Copying
 * tries one masked write first, then a byte move, then pieces of up to 64 bits, and it carries
 * values and defined flags alike, so undefined bits stay undefined. The code relies on the bits
 * beyond the size being 0 in both planes, which resizing preserves.
 */
#include "tsvl/state/BitVectorState.h"

#include <algorithm>
#include <cstring>
#include <ostream>

namespace tsvl::sim {

static_assert(std::endian::native == std::endian::little, "ranges are copied as bytes");

namespace {

constexpr size_t BLOCK_BITS = DefaultConfig::NUM_BITS_PER_BLOCK;
constexpr std::array PLANES{DefaultConfig::VALUE, DefaultConfig::DEFINED};

/// How much of the range lies in its first block.
size_t firstPiece(size_t start, size_t size) {
    return std::min(size, BLOCK_BITS - start % BLOCK_BITS);
}

// Compares up to a block of flags at a time and stops at the first mismatch. The count is cut
// first: with size 100 and start 90, SIZE_MAX becomes 10. A start at or past the end leaves 0,
// which gives true for either flag.
bool allDefinedFlagsAre(bool flag, const BitVectorState& state, size_t start, size_t count) {
    count = std::min(count, state.size() - std::min(start, state.size()));
    while (count > 0) {
        const size_t piece = firstPiece(start, count);
        if (state.extractNonStraddling(DefaultConfig::DEFINED, start, piece) != (flag ? utils::bitMask(piece) : 0))
            return false;
        start += piece;
        count -= piece;
    }
    return true;
}

} // namespace

void BitVectorState::resize(size_t size) {
    if (size == m_size)
        return;
    // Shrinking clears the cut-off bits of the last block: 70 bits keep two blocks, the second
    // masked to 6 bits. Stale bits would otherwise show up in comparisons and reappear after
    // growing again.
    for (auto& plane : m_planes) {
        plane.resize(utils::divideRoundingUp(size, BLOCK));
        if (size % BLOCK != 0)
            plane.back() &= utils::bitMask(size % BLOCK);
    }
    m_size = size;
}

void BitVectorState::setRange(Plane plane, size_t start, size_t size, bool bit) {
    if (size == 0)
        return;
    checkRange(start, size);

    const uint64_t fill = bit ? ~uint64_t{0} : 0;
    const size_t head = firstPiece(start, size);
    // From start 60 with size 200, head is 4, three whole blocks follow and tail is 4. A tail of 0
    // writes nothing.
    const size_t tail = (size - head) % BLOCK;
    insertNonStraddling(plane, start, head, fill);
    std::fill_n(data(plane) + (start + head) / BLOCK, (size - head) / BLOCK, fill);
    insertNonStraddling(plane, start + size - tail, tail, fill);
}

void BitVectorState::copyRange(size_t start, const BitVectorState& source, size_t sourceStart, size_t size) {
    if (size == 0)
        return;
    checkRange(start, size);
    source.checkRange(sourceStart, size);

    // Pins and memory ports copy in every cycle, and nearly always within one block.
    if (firstPiece(start, size) == size && firstPiece(sourceStart, size) == size) {
        const uint64_t mask = utils::bitMaskRange(start % BLOCK, size);
        for (const Plane plane : PLANES) {
            const uint64_t bits = source.data(plane)[sourceStart / BLOCK] >> (sourceStart % BLOCK);
            uint64_t& block = data(plane)[start / BLOCK];
            block = (block & ~mask) | ((bits << (start % BLOCK)) & mask);
        }
        return;
    }

    // Byte moves need both starts on a byte edge. For 100 bits they carry 12 bytes, and the loop
    // below adds the last 4 bits. With numBytes at 0 the loop copies the whole range.
    const size_t numBytes = size > BLOCK && start % 8 == 0 && sourceStart % 8 == 0 ? size / 8 : 0;
    for (const Plane plane : PLANES) {
        if (numBytes > 0)
            std::memmove(reinterpret_cast<std::byte*>(data(plane)) + start / 8,
                         reinterpret_cast<const std::byte*>(source.data(plane)) + sourceStart / 8, numBytes);
        for (size_t done = numBytes * 8; done < size; done += BLOCK) {
            const size_t piece = std::min(size - done, BLOCK);
            insert(plane, start + done, piece, source.extract(plane, sourceStart + done, piece));
        }
    }
}

BitVectorState BitVectorState::extract(size_t start, size_t size) const {
    BitVectorState result(size);
    result.copyRange(0, *this, start, size);
    return result;
}

void BitVectorState::checkRange(size_t start, size_t size) const {
    // Subtracting instead of adding keeps a huge size from wrapping around.
    TSVL_CHECK(start <= m_size && size <= m_size - start);
}

BitVectorState createDefaultBitVectorState(size_t numBytes, const void* bytes) {
    BitVectorState state(numBytes * 8);
    state.setRange(DefaultConfig::DEFINED, 0, state.size(), true);
    if (numBytes > 0)
        std::memcpy(state.data(DefaultConfig::VALUE), bytes, numBytes);
    return state;
}

bool anyDefined(const BitVectorState& state, size_t start, size_t count) {
    return !allDefinedFlagsAre(false, state, start, count);
}

bool allDefined(const BitVectorState& state, size_t start, size_t count) {
    return allDefinedFlagsAre(true, state, start, count);
}

std::ostream& operator<<(std::ostream& stream, const BitVectorState& state) {
    if ((stream.flags() & std::ios_base::hex) && state.size() % 4 == 0) {
        // One undefined bit turns its whole digit into 'X': 0xA5 with bit 0 undefined prints as
        // aX.
        for (size_t end = state.size(); end > 0; end -= 4) {
            if (allDefined(state, end - 4, 4))
                stream << state.extract(DefaultConfig::VALUE, end - 4, 4);
            else
                stream << 'X';
        }
        return stream;
    }
    for (size_t i = state.size(); i-- > 0;)
        stream << (state.get(DefaultConfig::DEFINED, i) ? "01"[state.get(DefaultConfig::VALUE, i)] : 'X');
    return stream;
}

} // namespace tsvl::sim
