#pragma once

#include <filesystem>

namespace tsvl::utils {

/// Whether `error`, from a rename with a flag, says that the file system takes no such flag rather than that the rename
/// itself failed: as NFS and many FUSE file systems answer.
[[nodiscard]] bool refusesRenameFlag(int error) noexcept;

/// Renames `from` to `to` unless a name stands at `to`, also one that another process made there a moment ago: then
/// EEXIST. Returns 0 or the error. Where the file system refuses to be told so, a link to `to` is made and `from`
/// removed, which also fails where a name stands; where it refuses links too, the rename follows a last look at `to`,
/// and only a file made there in the moment between the two is replaced.
[[nodiscard]] int renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) noexcept;

} // namespace tsvl::utils
