#pragma once

#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unordered_map>
#include <vector>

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
/// The `fileIdentity` of a path whose final place is `place`, as it stands now.
[[nodiscard]] std::string identityOfPlace(const std::filesystem::path& place);
/// Whether `identity`, as `identityOfPlace` gives it, is of a file that stands in its place.
[[nodiscard]] inline bool standsThere(const std::string& identity) {
    return identity.starts_with("inode ");
}
/// Whether `a` and `b` are one file, or one folder, in the sense of `fileIdentity`.
[[nodiscard]] bool isSameFile(const std::filesystem::path& a, const std::filesystem::path& b);
/// Opens `path`, relative to the folder open as `folder` if it is, for reading as input from anyone: without following
/// a link, waiting for the writer of a pipe, or taking a terminal. Returns the descriptor, or -1 with errno.
[[nodiscard]] inline int openAsInput(const std::filesystem::path& path, int folder = AT_FDCWD) {
    return ::openat(folder, path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}
/// Whether two results of stat describe one file.
[[nodiscard]] inline bool isSameInode(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

/// `finalPlace` and `fileIdentity` for many paths that share their folders, as the files of a run do: each folder on
/// the way is resolved once. What it keeps holds while no link on the way is made, changed or removed, for as long as
/// a set of outputs lives: a folder that the run creates where nothing stood leads where the missing name led. An
/// identity is looked up anew each time, since a folder that is created gets one.
class FolderPlaces {
public:
    [[nodiscard]] std::filesystem::path finalPlace(const std::filesystem::path& path);
    [[nodiscard]] std::string fileIdentity(const std::filesystem::path& path);

private:
    /// Where a walk along a path stands: the place it reached, and the links it followed to get there.
    struct Walk {
        std::filesystem::path done;
        int links = 0;
    };

    /// The walk from `root` along the first `count` of `names`.
    [[nodiscard]] Walk walkTo(const std::filesystem::path& root, const std::vector<std::string>& names, size_t count);

    /// By the folder as named, absolute, before any link in it is followed.
    std::unordered_map<std::string, Walk> m_walks;
};

} // namespace tsvl::utils
