#pragma once

#include "tsvl/files/DescriptorBuffer.h"

#include <filesystem>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tsvl::utils {

/// A file that could not be opened, or not written in full.
class FileError : public std::runtime_error {
public:
    FileError(std::filesystem::path path, const std::string& message, std::string reason)
        : std::runtime_error(reason.empty() ? message : message + ": " + reason), m_path(std::move(path)),
          m_reason(std::move(reason)) {}

    /// The file, or the folder, at fault.
    [[nodiscard]] const std::filesystem::path& path() const { return m_path; }
    /// Why, in the system's words where it gave any: "Permission denied". May be empty.
    [[nodiscard]] const std::string& reason() const { return m_reason; }

private:
    std::filesystem::path m_path;
    std::string m_reason;
};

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

/// The weakly canonical form of `path`, or merely the absolute one where the system cannot resolve it, as for a pipe.
[[nodiscard]] std::filesystem::path weaklyCanonicalOrAbsolute(const std::filesystem::path& path);

/// Equal for two paths exactly when putting a file in place through one replaces what the other names, through any
/// link (also one whose target does not exist yet) or ".." that a writer would create folders for; "a/" and "a" are
/// one folder. Two hard links of one file are equal too, though replacing one leaves the other as it was: a run that
/// names both as outputs would leave one of them behind. For sets of the files a run writes.
[[nodiscard]] std::string fileIdentity(const std::filesystem::path& path);
/// Whether `a` and `b` are one file, or one folder, in the sense of `fileIdentity`.
[[nodiscard]] bool isSameFile(const std::filesystem::path& a, const std::filesystem::path& b);

/// Throws a FileError naming `setting` unless files can be created in `directory`: the part of it that exists must be
/// a folder that can be written. Nothing is created.
void checkCanWriteInto(const std::filesystem::path& directory, std::string_view setting);

/// Throws a FileError naming `setting` unless `file` can be written: an existing one must be writable, and a new one's
/// folder as above.
void checkCanWrite(const std::filesystem::path& file, std::string_view setting);

} // namespace tsvl::utils
