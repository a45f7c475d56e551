#pragma once

#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace tsvl::utils {

/// The path that writing to `path` would write, with every link followed, also a link whose target does not exist yet,
/// and "..": absolute. A stream that the process holds, named as "/dev/stdout" or "/proc/self/fd/1", stays
/// "/proc/PID/fd/1".
[[nodiscard]] std::filesystem::path finalPlace(const std::filesystem::path& path);

/// The weakly canonical form of `path`, or merely the absolute one where the system cannot resolve it, as for a pipe.
[[nodiscard]] std::filesystem::path weaklyCanonicalOrAbsolute(const std::filesystem::path& path);

/// Equal for two paths exactly when putting a file in place through one replaces what the other names, through any
/// link (also one whose target does not exist yet) or ".." that a writer would create folders for; "a/" and "a" are
/// one folder. Two hard links of one file are equal too, though replacing one leaves the other as it was: a run that
/// names both as outputs would leave one of them behind. For sets of the files a run writes.
[[nodiscard]] std::string fileIdentity(const std::filesystem::path& path);
/// Whether `a` and `b` are one file, or one folder, in the sense of `fileIdentity`.
[[nodiscard]] bool isSameFile(const std::filesystem::path& a, const std::filesystem::path& b);
/// Whether two results of stat describe one file.
[[nodiscard]] inline bool isSameInode(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace tsvl::utils
