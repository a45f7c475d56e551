#pragma once

#include <filesystem>
#include <fstream>
#include <string_view>

namespace tsvl::utils {

/// A file being written, in binary mode and the classic locale. Only `close` proves that all of it reached the disk:
/// the destructor reports nothing, since it also runs while another error unwinds the stack.
class OutputFile : public std::ofstream {
public:
    /// Creates missing parent directories. Throws a runtime error naming the file if it cannot be opened.
    explicit OutputFile(std::filesystem::path path);

    /// Throws a runtime error naming the file if any write failed. Closing again does nothing.
    void close();

    [[nodiscard]] const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

/// Writes a whole file through an OutputFile.
void writeFile(const std::filesystem::path& path, std::string_view content);

} // namespace tsvl::utils
