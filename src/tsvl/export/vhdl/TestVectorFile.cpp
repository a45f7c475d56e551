/*
 * Spells test vector records directly into the buffer of the output file. beginRecord reserves the
 * room and writes command and name, its caller puts the argument at the returned pointer, and
 * endRecord commits the whole.
 */
#include "tsvl/export/vhdl/TestVectorFile.h"

#include "tsvl/state/BitSpelling.h"

#include <algorithm>
#include <charconv>

namespace tsvl::vhdl {

void TestVectorFile::writeAdvance(uint64_t picoseconds) {
    constexpr uint64_t MAX_COUNT = 2'147'483'647;
    constexpr size_t MAX_DIGITS = 10;
    // 5000000000 ps become records of 2147483647, 2147483647 and 705032706. Zero still gives one
    // record, as the test comes last.
    do {
        const auto count = uint32_t(std::min(picoseconds, MAX_COUNT));
        picoseconds -= count;
        m_file.write("ADV\n");
        char* out = m_file.reserve(MAX_DIGITS + 1);
        endRecord(std::to_chars(out, out + MAX_DIGITS, count).ptr);
    } while (picoseconds != 0);
}

void TestVectorFile::writeLevel(std::string_view command, std::string_view name, bool level) {
    char* out = beginRecord(command, name, 1);
    *out++ = char('0' + level);
    endRecord(out);
}

void TestVectorFile::writeValue(std::string_view command, std::string_view name, const sim::ValueView& value,
                                char undefined) {
    char* out = beginRecord(command, name, value.width + sim::SPELLING_OVERRUN);
    endRecord(sim::spellBits(out, value.value.data(), value.defined.data(), value.width, undefined));
}

char* TestVectorFile::beginRecord(std::string_view command, std::string_view name, size_t size) {
    // The extra 2 are the line feeds after the name and after the argument; the command brings its
    // own.
    char* out = m_file.reserve(command.size() + name.size() + size + 2);
    out = std::ranges::copy(command, out).out;
    out = std::ranges::copy(name, out).out;
    *out++ = '\n';
    return out;
}

void TestVectorFile::endRecord(char* end) {
    *end++ = '\n';
    m_file.commit(end);
    m_file.flushIfFull();
}

} // namespace tsvl::vhdl
