#pragma once

#include "tsvl/state/BitVectorState.h"
#include "tsvl/utils/OutputFile.h"
#include "tsvl/utils/Rational.h"

#include <string_view>
#include <vector>

namespace tsvl::sim {

/// The lines of a VCD file, formatted straight into a buffer that goes to the disk a whole number of time steps at a
/// time.
class VCDFile {
public:
    explicit VCDFile(const std::filesystem::path& path);
    /// Writes what is left, so that a failed run leaves its waveforms behind. Reports nothing.
    ~VCDFile() { flush(); }

    void writeText(std::string_view text);
    /// In picoseconds, rounded down.
    void writeTime(const utils::Rational& seconds);
    void writeScalar(bool value, bool defined, std::string_view code);
    /// `offset` must lie at a block boundary of `state`.
    void writeVector(const BitVectorState& state, size_t offset, size_t width, std::string_view code);

    /// Throws a runtime error naming the file if any of it could not be written.
    void close();

private:
    /// The end of the buffered text, with room for `count` characters behind it.
    [[nodiscard]] char* reserve(size_t count);
    /// Takes in what was put behind the buffered text, up to `end`, and adds `code` and the line feed.
    void endLine(char* end, std::string_view code);
    void flush();

    utils::OutputFile m_file;
    std::vector<char> m_buffer;
    size_t m_used = 0;
};

} // namespace tsvl::sim
