#pragma once

#include <filesystem>
#include <fstream>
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

/// A file being written, in binary mode and the classic locale. Only `close` proves that all of it reached the disk:
/// the destructor reports nothing, since it also runs while another error unwinds the stack.
class OutputFile : public std::ofstream {
public:
    /// Creates missing parent directories. Throws a FileError naming the file if it cannot be opened, or if it is an
    /// input that a ProtectedInput guards.
    explicit OutputFile(std::filesystem::path path);

    /// Throws a FileError naming the file if any write failed. Closing again does nothing.
    void close();

    [[nodiscard]] const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

/// Writes a whole file through an OutputFile.
void writeFile(const std::filesystem::path& path, std::string_view content);

/// The weakly canonical form of `path`, or merely the absolute one where the system cannot resolve it, as for a pipe.
[[nodiscard]] std::filesystem::path weaklyCanonicalOrAbsolute(const std::filesystem::path& path);

/// While it lives, no OutputFile replaces the file, and `checkIsNotProtected` refuses it: a run must not destroy what
/// it reads. Only regular files are guarded, since writing to a pipe or a terminal destroys nothing.
class ProtectedInput {
public:
    /// `role` names the file in messages: "the configuration file".
    ProtectedInput(const std::filesystem::path& file, std::string role);
    ~ProtectedInput();
    ProtectedInput(const ProtectedInput&) = delete;
    ProtectedInput& operator=(const ProtectedInput&) = delete;

    /// Whether writing `output` would replace this input, through any path, link or hard link.
    [[nodiscard]] bool isWrittenBy(const std::filesystem::path& output) const;
    [[nodiscard]] const std::string& role() const { return m_role; }

private:
    std::filesystem::path m_file;
    std::filesystem::path m_resolved;
    std::string m_role;
};

/// Throws a runtime error naming `setting` if writing `output` would replace a protected input.
void checkIsNotProtected(const std::filesystem::path& output, std::string_view setting);

/// Throws a FileError naming `setting` unless files can be created in `directory`: the part of it that exists must be
/// a folder that can be written. Nothing is created.
void checkCanWriteInto(const std::filesystem::path& directory, std::string_view setting);

/// Throws a FileError naming `setting` unless `file` can be written: an existing one must be writable, and a new one's
/// folder as above.
void checkCanWrite(const std::filesystem::path& file, std::string_view setting);

} // namespace tsvl::utils
