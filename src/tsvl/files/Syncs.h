#pragma once

#include <filesystem>

namespace tsvl::utils {

/// Starts writing the data of the file open as `fd` to the disk, without waiting: so that the syncs of many files that
/// follow overlap their writes.
void startWriteBack(int fd) noexcept;
/// Waits until the data and the attributes of the file open as `fd` are on the disk. Returns 0 or the error.
[[nodiscard]] int syncFile(int fd) noexcept;
/// Waits until the data of the file open as `fd`, and what reading it back needs, such as its size, are on the disk.
/// Returns 0 or the error.
[[nodiscard]] int syncData(int fd) noexcept;
/// Makes the names in `folder` last: its renames, creations and removals. Returns 0 or the error; a file system that
/// cannot sync a folder counts as done.
[[nodiscard]] int syncFolder(const std::filesystem::path& folder) noexcept;

} // namespace tsvl::utils
