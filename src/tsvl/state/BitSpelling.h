#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tsvl::sim {

namespace detail {

static_assert(std::endian::native == std::endian::little, "eight characters are stored as one word");

/// For each byte, a word whose bytes in memory are its bits, the most significant first.
inline constexpr auto SPREAD_BITS = [] {
    std::array<uint64_t, 256> table{};
    for (size_t byte = 0; byte < table.size(); ++byte)
        for (size_t bit = 0; bit < 8; ++bit)
            table[byte] |= uint64_t(byte >> bit & 1) << (7 - bit) * 8;
    return table;
}();

/// The characters of eight bits, laid out like SPREAD_BITS.
inline uint64_t spellByte(uint8_t value, uint8_t defined, char undefined) {
    return SPREAD_BITS[uint8_t(~defined)] * uint8_t(undefined) + SPREAD_BITS[defined] * '0' +
           SPREAD_BITS[value & defined];
}

} // namespace detail

/// How many characters `spellBits` may overwrite behind its text.
inline constexpr size_t SPELLING_OVERRUN = 8;

/// Writes the low `width` bits of two planes, most significant first, as '0', '1' or `undefined`, and returns the end
/// of the text. For the recorders, which spell values in every cycle.
inline char* spellBits(char* out, const uint64_t* valueWords, const uint64_t* definedWords, size_t width,
                       char undefined = 'X') {
    const auto* values = reinterpret_cast<const uint8_t*>(valueWords);
    const auto* defined = reinterpret_cast<const uint8_t*>(definedWords);

    if (const size_t topBits = width % 8; topBits != 0) {
        const uint64_t characters =
            detail::spellByte(values[width / 8], defined[width / 8], undefined) >> (8 - topBits) * 8;
        std::memcpy(out, &characters, sizeof(characters));
        out += topBits;
    }
    for (size_t byte = width / 8; byte-- > 0; out += 8) {
        const uint64_t characters = detail::spellByte(values[byte], defined[byte], undefined);
        std::memcpy(out, &characters, sizeof(characters));
    }
    return out;
}

} // namespace tsvl::sim
