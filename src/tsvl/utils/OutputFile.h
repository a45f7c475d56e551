#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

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

/// Equal for two paths exactly when writing through one replaces what the other names, through any link, hard link or
/// ".." that a writer would create folders for; "a/" and "a" are one folder. For sets of the files a run writes.
[[nodiscard]] std::string fileIdentity(const std::filesystem::path& path);
/// Whether `a` and `b` are one file, or one folder, in the sense of `fileIdentity`.
[[nodiscard]] bool isSameFile(const std::filesystem::path& a, const std::filesystem::path& b);

/// A file that the run writes from its start, such as its trace, before the names of all its other files are known.
/// It is kept in memory until `openAll`, which the run calls once it has made sure that no other output of it is this
/// file; if the run ends before, the destructor writes it then, unless `abandon` was called.
class EarlyOutput {
public:
    /// `setting` names it in messages: "--trace". `onOpenFailure` is called if the file cannot be opened, and
    /// `onLeftAlone` if the run ended before it let the output be written, and the file exists: it may be one of the
    /// run's outputs, which a run that stops early must leave as they were.
    EarlyOutput(std::filesystem::path path, std::string setting, std::function<void()> onOpenFailure,
                std::function<void()> onLeftAlone = {});
    ~EarlyOutput();
    EarlyOutput(const EarlyOutput&) = delete;
    EarlyOutput& operator=(const EarlyOutput&) = delete;

    [[nodiscard]] std::ostream& stream() { return m_stream; }
    [[nodiscard]] const std::filesystem::path& path() const { return m_path; }
    [[nodiscard]] const std::string& setting() const { return m_setting; }
    /// It would replace another output of the run: it is not written at all.
    void abandon() { m_abandoned = true; }

    /// Those alive, oldest first.
    [[nodiscard]] static const std::vector<EarlyOutput*>& all();
    /// Opens every one that is neither open nor abandoned, and writes into it what it holds.
    static void openAll();

private:
    void open();

    std::filesystem::path m_path;
    std::string m_setting;
    std::function<void()> m_onOpenFailure;
    std::function<void()> m_onLeftAlone;
    std::stringbuf m_memory;
    std::filebuf m_file;
    std::ostream m_stream{&m_memory};
    bool m_opened = false;
    bool m_abandoned = false;
};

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
