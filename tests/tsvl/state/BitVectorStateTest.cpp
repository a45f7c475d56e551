/*
 * Checks BitVectorState against a simple model: a string with one character per bit goes through
 * the same random operations, and after each step both have to agree in all blocks and in the
 * results of several queries. The remaining tests fix the text form, the order of bits made from
 * bytes, and what happens with empty, oversized or overflowing ranges.
 */
#include "support/Errors.h"
#include "tsvl/state/support/StateText.h"

#include <algorithm>
#include <random>

using namespace tsvl;
using namespace tsvl::sim;
using namespace tsvl::test;
using utils::InternalError;

namespace {

constexpr auto VALUE = DefaultConfig::VALUE;
constexpr auto DEFINED = DefaultConfig::DEFINED;

/// A state beside a string of its bits: index 0 first, '0' plus 1 for the value and 2 for the defined flag.
class StateAndString {
public:
    explicit StateAndString(unsigned seed) : m_random(seed) {}

    // Applies one random operation to both forms. Resize, setRange and copyRange each get one case
    // in eight, insert the other five.
    void changeAtRandom() {
        const auto plane = below(2) ? VALUE : DEFINED;
        const auto [start, size] = randomRange();
        const uint64_t word = m_random();
        switch (below(8)) {
        case 0:
            // Zero to four whole blocks, half of the time with up to 63 bits more. Added bits are
            // '0', which means value 0 and undefined.
            m_bits.resize(below(5) * 64 + (below(2) ? 0 : below(64)), '0');
            m_state.resize(m_bits.size());
            break;
        case 1:
            m_state.setRange(plane, start, size, word & 1);
            for (size_t i = 0; i < size; ++i)
                setBit(plane, start + i, word & 1);
            break;
        case 2: {
            // The target always leaves room for `size` bits. Half of the time it is rounded down
            // to a multiple of 8, which can only lower it and so keeps it in range.
            const size_t target = below(m_bits.size() - size + 1) & (word & 1 ? ~size_t{7} : ~size_t{0});
            // The source is a copy, so overlapping ranges read the old bits, just as substr does
            // for the string.
            m_state.copyRange(target, BitVectorState(m_state), start, size);
            m_bits.replace(target, size, m_bits.substr(start, size));
            break;
        }
        default:
            // One call inserts at most 64 bits, hence the limit on the size.
            m_state.insert(plane, start, std::min<size_t>(size, 64), word);
            for (size_t i = 0; i < std::min<size_t>(size, 64); ++i)
                setBit(plane, start + i, (word >> i) & 1);
        }
    }

    // A failed ASSERT only leaves this function, so the caller has to wrap the call to stop its
    // loop.
    void expectAgreement() {
        ASSERT_EQ(blocksOf(m_state), padded(m_bits));

        const auto [start, size] = randomRange();
        const std::string part = m_bits.substr(start, size);
        ASSERT_EQ(blocksOf(m_state.extract(start, size)), padded(part));
        // '0' and '1' lack the defined flag, '2' and '3' have it. An empty range counts as all
        // defined, but not as any defined.
        ASSERT_EQ(allDefined(m_state, start, size), part.find_first_of("01") == part.npos);
        ASSERT_EQ(anyDefined(m_state, start, size), part.find_first_of("23") != part.npos);
        ASSERT_EQ(allDefined(m_state, start), m_bits.find_first_of("01", start) == part.npos);

        uint64_t word = 0;
        for (size_t i = 0; i < std::min<size_t>(size, 64); ++i)
            word |= uint64_t(part[i] & 1) << i;
        ASSERT_EQ(m_state.extract(VALUE, start, std::min<size_t>(size, 64)), word);
    }

private:
    size_t below(size_t limit) { return m_random() % limit; }

    std::pair<size_t, size_t> randomRange() {
        // Start positions are rounded down to a bit, a byte or a block, so that aligned and
        // unaligned accesses both occur. In one case of four the range reaches to the end.
        const size_t alignment = std::array{1, 8, 64}[below(3)];
        const size_t start = below(m_bits.size() + 1) / alignment * alignment;
        return {start, below(4) ? below(m_bits.size() - start + 1) : m_bits.size() - start};
    }

    void setBit(BitVectorState::Plane plane, size_t index, bool bit) {
        // The two lowest bits of the character '0' are clear, so each plane can use its number as
        // a bit position. Setting the defined flag turns '1' into '3'.
        m_bits[index] = char((m_bits[index] & ~(1 << plane)) | (bit << plane));
    }

    /// Includes the bits beyond the size, which have to be 0.
    static std::string blocksOf(const BitVectorState& state) {
        std::string bits;
        for (size_t i = 0; i < state.getNumBlocks() * 64; ++i)
            bits += char('0' + state.get(VALUE, i) + 2 * state.get(DEFINED, i));
        return bits;
    }

    // The unsigned negation yields the distance to the next multiple of 64: 70 bits get 58 zeros,
    // 64 bits get none.
    static std::string padded(const std::string& bits) { return bits + std::string(-bits.size() % 64, '0'); }

    std::mt19937_64 m_random;
    BitVectorState m_state;
    std::string m_bits;
};

} // namespace

TEST(BitVectorState, AgreesWithAStringUnderRandomOperations) {
    // The fixed seed makes a failing step repeatable.
    StateAndString both(1);
    for (size_t step = 0; step < 10000; ++step) {
        both.changeAtRandom();
        ASSERT_NO_FATAL_FAILURE(both.expectAgreement()) << "step " << step;
    }
}

TEST(BitVectorState, PrintsHexadecimalOnlyInWholeDigits) {
    // Eight bits give two digits, and a digit with an undefined bit prints as X. Six bits do not
    // fill whole digits, so they stay binary.
    for (const auto& [bits, hex] : {std::pair{"", ""}, {"00X01010", "Xa"}, {"1X0110", "1X0110"}, {"11110001", "f1"}}) {
        EXPECT_EQ(stateToText(stateFromText(bits)), bits);
        EXPECT_EQ((std::ostringstream() << std::hex << stateFromText(bits)).str(), hex);
    }
}

TEST(BitVectorState, BytesBecomeDefinedBitsLowestFirst) {
    const uint8_t bytes[9] = {0x05, 0, 0, 0, 0, 0, 0, 0, 0x81};
    // Text starts with the highest bit, so the last byte, 0x81, comes first and byte 0 comes last.
    EXPECT_EQ(createDefaultBitVectorState(9, bytes), stateFromText("10000001" + std::string(56, '0') + "00000101"));
    EXPECT_EQ(createDefaultBitVectorState(0, nullptr), BitVectorState());
}

TEST(BitVectorState, EmptyAccessesTouchNothingAndOversizedOnesFail) {
    BitVectorState empty;
    // Position 640 lies outside an empty state, but a size of 0 must not lead to an access or an
    // error.
    empty.setRange(VALUE, 640, 0, true);
    empty.insert(VALUE, 640, 0, 1);
    empty.copyRange(640, empty, 640, 0);
    EXPECT_EQ(empty.extractNonStraddling(VALUE, 640, 0), 0u);
    EXPECT_TRUE(allDefined(empty, 640) && !anyDefined(empty, 640));

    BitVectorState state(100);
    // Bits 60 to 69 would cross the end of a 64-bit block.
    EXPECT_ERROR(InternalError, "+ size <= Config::NUM_BITS_PER_BLOCK", state.insertNonStraddling(VALUE, 60, 10, 0));
    EXPECT_ERROR(InternalError, "+ size <= Config::NUM_BITS_PER_BLOCK", state.extractNonStraddling(VALUE, 60, 10));
    EXPECT_ERROR(InternalError, "failed: size <= Config::NUM_BITS_PER_BLOCK", state.insert(VALUE, 0, 65, 0));
    EXPECT_THROW(state.setRange(VALUE, 90, 11, true), InternalError);
    // Start plus size wraps around to 1 here, so a bounds check that merely adds them would let
    // this pass.
    EXPECT_THROW((void)state.extract(SIZE_MAX, 2), InternalError);
}
