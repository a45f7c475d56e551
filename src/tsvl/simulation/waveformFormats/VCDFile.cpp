/*
 * Formats times and values as lines directly in the file's buffer. Each writer reserves room for
 * its longest possible line, fills it and lets `endLine` commit what was used. Only `writeTime`
 * asks for a flush, before its own line, which keeps time steps whole.
 */
#include "tsvl/simulation/waveformFormats/VCDFile.h"

#include "tsvl/state/BitSpelling.h"

#include <charconv>

namespace tsvl::sim {

namespace {

constexpr size_t MAX_DECIMAL_DIGITS = 20;
constexpr size_t PICOSECOND_DIGITS = 12;
constexpr uint64_t PICOSECONDS_PER_SECOND = 1'000'000'000'000;

} // namespace

void VCDFile::writeTime(const utils::Rational& seconds) {
    m_file.flushIfFull();

    // Whole seconds are kept apart, since a slow clock's picoseconds soon outgrow 64 bits.
    const uint64_t wholeSeconds = seconds.numerator() / seconds.denominator();
    // Multiplying by 10^12 can outgrow 64 bits, hence the wider type. For 1/3 s the remainder 1
    // gives 333333333333 ps.
    const __uint128_t fraction = seconds.numerator() % seconds.denominator();
    const auto picoseconds = uint64_t(fraction * PICOSECONDS_PER_SECOND / seconds.denominator());

    char* out = m_file.reserve(MAX_DECIMAL_DIGITS + PICOSECOND_DIGITS + 2);
    *out++ = '#';
    // Below one second the number is written without leading zeros.
    if (wholeSeconds == 0)
        return endLine(std::to_chars(out, out + PICOSECOND_DIGITS, picoseconds).ptr, {});

    out = std::to_chars(out, out + MAX_DECIMAL_DIGITS, wholeSeconds).ptr;
    // After whole seconds all twelve places are needed: 2 s and 5 ps become 2000000000005.
    for (uint64_t place = PICOSECONDS_PER_SECOND / 10; place != 0; place /= 10)
        *out++ = char('0' + picoseconds / place % 10);
    endLine(out, {});
}

void VCDFile::writeScalar(bool value, bool defined, std::string_view code) {
    char* out = m_file.reserve(code.size() + 2);
    *out++ = defined ? char('0' + value) : 'X';
    endLine(out, code);
}

void VCDFile::writeVector(const BitVectorState& state, size_t offset, size_t width, std::string_view code) {
    const size_t block = offset / DefaultConfig::NUM_BITS_PER_BLOCK;
    // The 3 are the `b`, the space and the line feed. `SPELLING_OVERRUN` adds slack for
    // `spellBits` beyond the width.
    char* out = m_file.reserve(width + SPELLING_OVERRUN + code.size() + 3);
    *out++ = 'b';
    out = spellBits(out, state.data(DefaultConfig::VALUE) + block, state.data(DefaultConfig::DEFINED) + block, width);
    *out++ = ' ';
    endLine(out, code);
}

void VCDFile::endLine(char* end, std::string_view code) {
    for (const char character : code)
        *end++ = character;
    *end++ = '\n';
    m_file.commit(end);
}

} // namespace tsvl::sim
