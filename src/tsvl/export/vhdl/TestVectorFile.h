#pragma once

#include "tsvl/files/BufferedFile.h"
#include "tsvl/simulation/ValueView.h"

#include <string_view>

namespace tsvl::vhdl {

/// Writes the ".testvectors" format that a TestVectorPlayer reads. A record is a line with a command, then one line
/// for each argument:
///
///     CLK    clock, 0 or 1
///     RST    reset, 0 or 1
///     SET    input pin, its bits from the most significant down: 0, 1 or X
///     CHECK  pin, the bits it must have: 0, 1 or - for any
///     ADV    picoseconds to wait
class TestVectorFile {
public:
    TestVectorFile(utils::OutputSet& outputs, const std::filesystem::path& path) : m_file(outputs, path) {}

    void writeClock(std::string_view name, bool level) { writeLevel("CLK\n", name, level); }
    void writeReset(std::string_view name, bool level) { writeLevel("RST\n", name, level); }
    void writeSet(std::string_view name, const sim::ValueView& value) { writeValue("SET\n", name, value, 'X'); }
    void writeCheck(std::string_view name, const sim::ValueView& value) { writeValue("CHECK\n", name, value, '-'); }
    /// As several records if the count is beyond VHDL's INTEGER.
    void writeAdvance(uint64_t picoseconds);

    /// Throws a runtime error naming the file if any of it could not be written.
    void close() { m_file.close(); }

private:
    void writeLevel(std::string_view command, std::string_view name, bool level);
    void writeValue(std::string_view command, std::string_view name, const sim::ValueView& value, char undefined);
    /// Returns where the last argument goes, with room for `size` characters and the line feed.
    [[nodiscard]] char* beginRecord(std::string_view command, std::string_view name, size_t size);
    void endRecord(char* end);

    utils::BufferedFile m_file;
};

} // namespace tsvl::vhdl
