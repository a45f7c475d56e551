#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace tsvl::test {

/// A new empty directory that is removed with all its content at the end of the scope: in `parent`, or in the system's
/// folder for temporary files.
class TempDir {
public:
    TempDir() : TempDir(std::filesystem::temp_directory_path()) {}
    explicit TempDir(const std::filesystem::path& parent);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return m_path; }
    [[nodiscard]] std::filesystem::path operator/(const std::filesystem::path& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

/// A TempDir that is the working directory while it lives, for code that drops diagnostic files there.
class TempWorkingDir : public TempDir {
public:
    TempWorkingDir() { std::filesystem::current_path(path()); }
    ~TempWorkingDir() { std::filesystem::current_path(m_previous); }

private:
    std::filesystem::path m_previous = std::filesystem::current_path();
};

/// A descriptor of a file that closes itself. Throws if the file cannot be opened.
class Opened {
public:
    Opened(const std::filesystem::path& file, int flags);
    explicit Opened(int fd) : m_fd(fd) {}
    ~Opened();
    Opened(const Opened&) = delete;
    Opened& operator=(const Opened&) = delete;

    [[nodiscard]] int fd() const { return m_fd; }

private:
    int m_fd;
};

/// Throws if the file cannot be opened.
[[nodiscard]] std::string readFile(const std::filesystem::path& path);

/// A file of the source tree, by its path from the project's root.
[[nodiscard]] std::filesystem::path projectFile(const std::filesystem::path& relative);

/// Everything below `directory` by its relative path: a file's bytes, "folder" for a folder, "link to T" for a link.
using Fingerprint = std::map<std::string, std::string>;
[[nodiscard]] Fingerprint fingerprint(const std::filesystem::path& directory);

/// The paths whose entries differ between the two, each with how: "changed", "new" or "gone". Empty if they are alike.
[[nodiscard]] std::vector<std::string> differences(const Fingerprint& before, const Fingerprint& after);

} // namespace tsvl::test
