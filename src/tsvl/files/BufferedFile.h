#pragma once

#include "tsvl/files/OutputFile.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace tsvl::utils {

/// A file that grows with every simulated cycle. Its text is formatted straight into a buffer, which goes to the disk
/// only where the writer allows, so the file always ends in a complete record.
class BufferedFile {
public:
    BufferedFile(OutputSet& outputs, const std::filesystem::path& path) : m_file(outputs, path) {}
    /// Writes what is left into the temporary. Reports nothing.
    ~BufferedFile() { flush(); }

    /// The end of the buffered text, with room for `count` characters behind it.
    [[nodiscard]] char* reserve(size_t count) {
        if (m_used + count > m_buffer.size()) [[unlikely]]
            m_buffer.resize(2 * (m_used + count));
        return m_buffer.data() + m_used;
    }
    /// Takes in what was put behind the buffered text, up to `end`.
    void commit(const char* end) { m_used = size_t(end - m_buffer.data()); }
    void write(std::string_view text) { commit(std::ranges::copy(text, reserve(text.size())).out); }

    void flushIfFull() {
        if (m_used >= FLUSH_THRESHOLD)
            flush();
    }

    /// Throws a runtime error naming the file if any of it could not be written.
    void close() {
        flush();
        m_file.close();
    }

private:
    static constexpr size_t FLUSH_THRESHOLD = size_t{64} * 1024;

    void flush() {
        m_file.write(m_buffer.data(), std::streamsize(m_used)).flush();
        m_used = 0;
    }

    OutputFile m_file;
    std::vector<char> m_buffer;
    size_t m_used = 0;
};

} // namespace tsvl::utils
