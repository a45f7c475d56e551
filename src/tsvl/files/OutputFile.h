#pragma once

#include "tsvl/files/DescriptorBuffer.h"
#include "tsvl/files/FileError.h"
#include "tsvl/files/FilePlaces.h"

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace tsvl::utils {

class OutputSet;

/// A file of an OutputSet being written, in the classic locale, through the descriptor that created its temporary.
/// Only `close` proves that all of it reached the disk, and lets the set put it in place: the destructor reports
/// nothing, since it also runs while another error unwinds the stack, and what it leaves is not an output.
class OutputFile : public std::ostream {
public:
    /// Creates missing parent directories. Throws a FileError naming the file if it cannot be opened, and a logic
    /// error if it is none of the set's files.
    OutputFile(OutputSet& outputs, std::filesystem::path path);
    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&& other) noexcept;
    ~OutputFile() override;

    /// Throws a FileError naming the file if any write failed. Closing again does nothing.
    void close();
    [[nodiscard]] bool is_open() const { return m_buffer && m_buffer->isOpen(); }

    [[nodiscard]] const std::filesystem::path& path() const { return m_path; }

private:
    OutputSet* m_outputs;
    std::filesystem::path m_path;
    std::unique_ptr<DescriptorBuffer> m_buffer;
};

/// Writes a whole file of the set through an OutputFile.
void writeFile(OutputSet& outputs, const std::filesystem::path& path, std::string_view content);
/// Writes a file that is all of its own set: it takes its place once it is written in full.
void writeFile(const std::filesystem::path& path, std::string_view content);

/// Throws a FileError naming `setting` unless files can be created in `directory`: the part of it that exists must be
/// a folder that can be written. Nothing is created.
void checkCanWriteInto(const std::filesystem::path& directory, std::string_view setting);

/// Throws a FileError naming `setting` unless `file` can be written: an existing one must be writable, and a new one's
/// folder as above.
void checkCanWrite(const std::filesystem::path& file, std::string_view setting);

} // namespace tsvl::utils
