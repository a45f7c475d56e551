#pragma once

#include "tsvl/files/CommitRecord.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <sys/types.h>

namespace tsvl::utils {

class RemovalList;
class TemporaryNames;

/// Whether a kind of file system keeps its changes of names in the order in which they were made, across a power cut
/// too: see NameOrder.
enum class OrderOfNames { KEPT, KEPT_WITH_JOURNAL, NOT_KEPT };

/// How a kind of file system names itself: see `namesItself`.
enum class SelfName {
    /// By the number of its device, which may change at the next boot.
    NONE,
    /// By an identity (`f_fsid`) that the kernel draws from its UUID.
    OF_ITS_UUID,
    /// By its UUID, which only the kernel's ioctl of it tells: `statfs` gives the number of its device.
    OF_ITS_UUID_BY_IOCTL,
};

/// Whether the mode that a new file is made with holds on a kind of file system, so that the write bits of its files
/// tell who may write them.
enum class Modes {
    HELD,
    /// It keeps none of its own, and shows each file with those of its mount.
    NOT_HELD,
    /// It depends on what serves the file system, or on how it is mounted: see `FolderModes`.
    TO_PROBE,
};

/// What a kind of file system, as `statfs` tells it, keeps of what the files of a run rely on.
struct FileSystemKind {
    /// `statfs`'s `f_type`.
    uint64_t type = 0;
    /// Whether a sync of the whole file system makes the data, attributes and names of every file on it last, and
    /// reports what it could not write: see SyncBatch.
    bool syncsAsAWhole = false;
    OrderOfNames order = OrderOfNames::NOT_KEPT;
    SelfName selfName = SelfName::NONE;
    Modes modes = Modes::TO_PROBE;
    /// What its users call it, or nothing where it is not known.
    const char* name = "";
};

/// `statfs`'s `f_type` of tmpfs, which keeps nothing across a boot.
constexpr uint64_t TMPFS = 0x01021994;

/// The kind of file system of type `type`: one that is not known keeps nothing of this.
[[nodiscard]] const FileSystemKind& kindOf(uint64_t type);

/// Whether `disk` is one that the same file system gives itself wherever and whenever it is mounted, and no other
/// does: one drawn from its UUID, which no remount, reboot or new device number changes. So are ext2 to ext4, btrfs,
/// f2fs and xfs; not others, such as FAT, which are named by the number of their device, which may change at the next
/// boot, nor one whose identity is not known.
[[nodiscard]] bool namesItself(const DiskIdentity& disk);

/// Whether a new file keeps the mode that it is made with in a folder: where it does not (FAT, exFAT, NTFS through
/// FUSE, the drives of Windows under WSL), a file's write bits tell nothing of who may write it. The kind of the file
/// system tells where it can; elsewhere, as on FUSE, NFS or SMB, a probe does: a temporary made there with a mode,
/// looked at, and removed again, listed for removal while it stands, so that no signal leaves it behind. Each folder is
/// probed once.
class FolderModes {
public:
    FolderModes(TemporaryNames& names, RemovalList& removals) : m_names(names), m_removals(removals) {}

    /// Whether modes hold in `folder`, whose lock the caller holds. One that cannot be looked at or probed counts as
    /// keeping them: its files' write bits keep their meaning.
    [[nodiscard]] bool holdIn(const std::filesystem::path& folder);

private:
    TemporaryNames& m_names;
    RemovalList& m_removals;
    std::map<std::string, bool> m_known;
};

} // namespace tsvl::utils
