#include "tsvl/simulation/waveformFormats/VCDFile.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace tsvl::sim {

namespace {

constexpr size_t FLUSH_THRESHOLD = 64 * 1024;

constexpr size_t MAX_DECIMAL_DIGITS = 20;
constexpr size_t PICOSECOND_DIGITS = 12;
constexpr uint64_t PICOSECONDS_PER_SECOND = 1'000'000'000'000;

static_assert(std::endian::native == std::endian::little, "eight characters are stored as one word");

/// For each byte, a word whose bytes in memory are its bits, the most significant first.
constexpr auto SPREAD_BITS = [] {
    std::array<uint64_t, 256> table{};
    for (size_t byte = 0; byte < table.size(); ++byte)
        for (size_t bit = 0; bit < 8; ++bit)
            table[byte] |= uint64_t(byte >> bit & 1) << (7 - bit) * 8;
    return table;
}();

/// The characters of eight bits, laid out like SPREAD_BITS.
uint64_t spellByte(uint8_t value, uint8_t defined) {
    return SPREAD_BITS[0xff] * 'X' - SPREAD_BITS[defined] * ('X' - '0') + SPREAD_BITS[value & defined];
}

} // namespace

VCDFile::VCDFile(const std::filesystem::path& path) : m_file(path) {}

void VCDFile::writeText(std::string_view text) {
    std::ranges::copy(text, reserve(text.size()));
    m_used += text.size();
}

void VCDFile::writeTime(const utils::Rational& seconds) {
    if (m_used >= FLUSH_THRESHOLD)
        flush();

    // Whole seconds are kept apart, since a slow clock's picoseconds soon outgrow 64 bits.
    const uint64_t wholeSeconds = seconds.numerator() / seconds.denominator();
    const __uint128_t fraction = seconds.numerator() % seconds.denominator();
    const auto picoseconds = uint64_t(fraction * PICOSECONDS_PER_SECOND / seconds.denominator());

    char* out = reserve(MAX_DECIMAL_DIGITS + PICOSECOND_DIGITS + 2);
    *out++ = '#';
    if (wholeSeconds == 0)
        return endLine(std::to_chars(out, out + PICOSECOND_DIGITS, picoseconds).ptr, {});

    out = std::to_chars(out, out + MAX_DECIMAL_DIGITS, wholeSeconds).ptr;
    for (uint64_t place = PICOSECONDS_PER_SECOND / 10; place != 0; place /= 10)
        *out++ = char('0' + picoseconds / place % 10);
    endLine(out, {});
}

void VCDFile::writeScalar(bool value, bool defined, std::string_view code) {
    char* out = reserve(code.size() + 2);
    *out++ = defined ? char('0' + value) : 'X';
    endLine(out, code);
}

void VCDFile::writeVector(const BitVectorState& state, size_t offset, size_t width, std::string_view code) {
    const auto* values = reinterpret_cast<const uint8_t*>(state.data(DefaultConfig::VALUE)) + offset / 8;
    const auto* defined = reinterpret_cast<const uint8_t*>(state.data(DefaultConfig::DEFINED)) + offset / 8;

    // Eight characters are stored also where the top byte has fewer bits; what follows overwrites the rest.
    char* out = reserve(width + sizeof(uint64_t) + code.size() + 3);
    *out++ = 'b';
    if (const size_t topBits = width % 8; topBits != 0) {
        const uint64_t characters = spellByte(values[width / 8], defined[width / 8]) >> (8 - topBits) * 8;
        std::memcpy(out, &characters, sizeof(characters));
        out += topBits;
    }
    for (size_t byte = width / 8; byte-- > 0; out += 8) {
        const uint64_t characters = spellByte(values[byte], defined[byte]);
        std::memcpy(out, &characters, sizeof(characters));
    }
    *out++ = ' ';
    endLine(out, code);
}

void VCDFile::close() {
    flush();
    m_file.close();
}

char* VCDFile::reserve(size_t count) {
    if (m_used + count > m_buffer.size()) [[unlikely]]
        m_buffer.resize(2 * (m_used + count));
    return m_buffer.data() + m_used;
}

void VCDFile::endLine(char* end, std::string_view code) {
    for (const char character : code)
        *end++ = character;
    *end++ = '\n';
    m_used = size_t(end - m_buffer.data());
}

void VCDFile::flush() {
    m_file.write(m_buffer.data(), std::streamsize(m_used)).flush();
    m_used = 0;
}

} // namespace tsvl::sim
