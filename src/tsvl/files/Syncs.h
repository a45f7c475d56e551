#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <sys/types.h>

namespace tsvl::utils {

/// Starts writing the data of the file open as `fd` to the disk, without waiting: so that the syncs of many files that
/// follow overlap their writes.
void startWriteBack(int fd) noexcept;
/// Makes the names in `folder` last: its renames, creations and removals. Returns 0 or the error; a file system that
/// cannot sync a folder counts as done.
[[nodiscard]] int syncFolder(const std::filesystem::path& folder) noexcept;

/// Keeps the changes of names of a commit, each in one folder, in the order in which they are made, across a power cut
/// too, so that none outlasts one made before it. A file system that keeps that order by itself needs nothing between
/// two changes on it: ext3 and ext4 with a journal, xfs, btrfs and f2fs, whose journals or checkpoints bring back a
/// prefix of their changes; tmpfs, which keeps none; and NFS, whose server makes each change last before it answers.
/// Anywhere else, as on ext2, ext4 without a journal, FAT, exFAT or FUSE, and from one file system to another, the
/// folder of a change is synced before the next is made.
class NameOrder {
public:
    struct Failure {
        /// The folder that could not be synced or looked at.
        std::filesystem::path folder;
        int error = 0;
    };

    /// To be called before each change, with the folder that it changes. Returns what failed, if anything: the change
    /// must not be made then.
    [[nodiscard]] std::optional<Failure> before(const std::filesystem::path& folder);
    /// Makes the last change last where nothing keeps it before the changes that come next, on any file system that
    /// the changes so far were made on: one that keeps no order, or the changes of more than one file system, whose
    /// last one keeps nothing before those of another. Returns what failed, if anything.
    [[nodiscard]] std::optional<Failure> settle();

private:
    [[nodiscard]] std::optional<Failure> syncLast();

    /// The folder of the last change, its file system, and whether that keeps the order.
    std::filesystem::path m_last;
    dev_t m_device = 0;
    bool m_keepsOrder = true;
    /// Whether each file system seen keeps the order, by device.
    std::map<dev_t, bool> m_known;
};

/// Makes the file open as `fd`, just made, last where its file system keeps no order of its own (see NameOrder): there
/// a sync of its folder makes its name last but not the file that it names, which a check of the disk after a power
/// cut would then clear. Returns 0 or the error.
[[nodiscard]] int syncMadeFile(int fd);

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

    /// The file open as `fd` in `folder`, whose write-back was started. Returns 0 or the error.
    [[nodiscard]] int addFile(int fd, const std::filesystem::path& folder) noexcept;
    /// The names in `folder`. Returns 0 or the error.
    [[nodiscard]] int addFolder(const std::filesystem::path& folder) noexcept;
    /// Syncs each local file system of what was added. Returns 0 or the error, and then `unsynced` tells where.
    [[nodiscard]] int finish() noexcept;
    /// Once `finish` failed, the first folder added on the file system that it could not sync: that disk's own name,
    /// whichever other disks the batch holds.
    [[nodiscard]] const std::filesystem::path& unsynced() const { return m_unsynced; }

private:
    /// A local file system to sync, by a descriptor on it, and the folder that it was first seen in.
    struct System {
        int fd = -1;
        std::filesystem::path folder;
    };

    /// Whether the file system of `fd`, in `folder`, was noted to be synced as a whole. Sets `error` where it cannot
    /// tell.
    bool notedForTheWhole(int fd, const std::filesystem::path& folder, int& error) noexcept;

    std::map<dev_t, System> m_systems;
    std::filesystem::path m_unsynced;
};

} // namespace tsvl::utils
