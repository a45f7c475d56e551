#pragma once

#include "tsvl/files/BufferedFile.h"
#include "tsvl/state/BitVectorState.h"
#include "tsvl/utils/Rational.h"

#include <string_view>

namespace tsvl::sim {

/// The lines of a VCD file, formatted straight into a buffer that goes to the disk a whole number of time steps at a
/// time.
class VCDFile {
public:
    VCDFile(utils::OutputSet& outputs, const std::filesystem::path& path) : m_file(outputs, path) {}

    void writeText(std::string_view text) { m_file.write(text); }
    /// In picoseconds, rounded down.
    void writeTime(const utils::Rational& seconds);
    void writeScalar(bool value, bool defined, std::string_view code);
    /// `offset` must lie at a block boundary of `state`.
    void writeVector(const BitVectorState& state, size_t offset, size_t width, std::string_view code);

    /// Throws a runtime error naming the file if any of it could not be written.
    void close() { m_file.close(); }

private:
    /// Takes in what was put behind the buffered text, up to `end`, and adds `code` and the line feed.
    void endLine(char* end, std::string_view code);

    utils::BufferedFile m_file;
};

} // namespace tsvl::sim
