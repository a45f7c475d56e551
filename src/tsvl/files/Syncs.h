#pragma once

#include <filesystem>
#include <map>
#include <sys/types.h>

namespace tsvl::utils {

/// Starts writing the data of the file open as `fd` to the disk, without waiting: so that the syncs of many files that
/// follow overlap their writes.
void startWriteBack(int fd) noexcept;
/// Makes the names in `folder` last: its renames, creations and removals. Returns 0 or the error; a file system that
/// cannot sync a folder counts as done.
[[nodiscard]] int syncFolder(const std::filesystem::path& folder) noexcept;

/// Makes many files and folders last together. On a local file system, which makes everything on it last when it is
/// synced as a whole, the data of each file is only waited for as it is added, which tells what could not be written
/// without flushing the disk, and the file system is synced once by `finish`: one commit of its journal and one flush
/// of its disk for all of them, where a sync of each would flush the disk for each. Anywhere else, as on NFS or FUSE,
/// whose syncs of a whole file system are not known to report what they could not write, each is synced as it is
/// added.
class SyncBatch {
public:
    SyncBatch() = default;
    ~SyncBatch();
    SyncBatch(const SyncBatch&) = delete;
    SyncBatch& operator=(const SyncBatch&) = delete;

    /// The file open as `fd`, whose write-back was started. Returns 0 or the error.
    [[nodiscard]] int addFile(int fd) noexcept;
    /// The names in `folder`. Returns 0 or the error.
    [[nodiscard]] int addFolder(const std::filesystem::path& folder) noexcept;
    /// Syncs each local file system of what was added. Returns 0 or the error.
    [[nodiscard]] int finish() noexcept;

private:
    /// Whether the file system of `fd` was noted to be synced as a whole. Sets `error` where it cannot tell.
    bool notedForTheWhole(int fd, int& error) noexcept;

    /// A descriptor on each local file system to sync, by device.
    std::map<dev_t, int> m_systems;
};

} // namespace tsvl::utils
