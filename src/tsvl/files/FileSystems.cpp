#include "tsvl/files/FileSystems.h"

#include "tsvl/files/SignalCleanup.h"
#include "tsvl/files/TemporaryNames.h"

#include <algorithm>
#include <array>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace tsvl::utils {

namespace {

using enum OrderOfNames;
using enum SelfName;
using enum Modes;

/// Every kind that keeps more than one that is not known. NFS keeps the order of names, for its server makes each
/// change last before it answers, and tmpfs keeps nothing anyway; the modes that NFS, SMB, the 9P of WSL and FUSE show
/// are what their servers or mounts make of them.
// clang-format off
constexpr std::array KINDS = {
    //             type        synced as a whole  order of names     names itself          modes     name
    FileSystemKind{0xEF53,     true,              KEPT_WITH_JOURNAL, OF_ITS_UUID,          HELD,     "ext4"},  // also ext2, ext3
    FileSystemKind{0x58465342, true,              KEPT,              OF_ITS_UUID_BY_IOCTL, HELD,     "xfs"},
    FileSystemKind{0x9123683E, true,              KEPT,              OF_ITS_UUID,          HELD,     "btrfs"},
    FileSystemKind{0xF2F52010, true,              KEPT,              OF_ITS_UUID,          HELD,     "f2fs"},
    FileSystemKind{TMPFS,      true,              KEPT,              NONE,                 HELD,     "tmpfs"},
    FileSystemKind{0x6969,     false,             KEPT,              NONE,                 TO_PROBE, "NFS"},
    FileSystemKind{0x4D44,     false,             NOT_KEPT,          NONE,                 NOT_HELD, "FAT"},
    FileSystemKind{0x2011BAB0, false,             NOT_KEPT,          NONE,                 NOT_HELD, "exFAT"},
    FileSystemKind{0x65735546, false,             NOT_KEPT,          NONE,                 TO_PROBE, "FUSE"},
};
// clang-format on

/// The mode of the probe's temporary: one that a file system that keeps no modes shows otherwise under the masks that
/// its mounts are given (0777, 0755, 0644), and that leaves the file to its owner, who can remove it in a clean-up if a
/// SIGKILL leaves it behind.
constexpr mode_t PROBED_MODE = 0600;

/// Whether the file open as `fd`, made with `mode`, shows no permission that it was not made with, as on every file
/// system that keeps modes, whatever the mask of permissions or the access list of its folder took away.
bool showsNoMoreThan(int fd, mode_t mode) {
    struct stat status {};
    return fstat(fd, &status) != 0 || (status.st_mode & 0777 & ~mode) == 0;
}

} // namespace

const FileSystemKind& kindOf(uint64_t type) {
    static constexpr FileSystemKind UNKNOWN{};
    // `statfs` gives some kinds as negative numbers where its field is of 32 bits.
    const auto known = std::ranges::find(KINDS, uint64_t(uint32_t(type)), &FileSystemKind::type);
    return known == KINDS.end() ? UNKNOWN : *known;
}

bool namesItself(const DiskIdentity& disk) {
    return disk.id != 0 && kindOf(disk.type).selfName != NONE;
}

bool FolderModes::holdIn(const std::filesystem::path& folder) {
    if (const auto known = m_known.find(folder.string()); known != m_known.end())
        return known->second;
    struct statfs system {};
    bool hold = true;
    if (statfs(folder.c_str(), &system) == 0) {
        const Modes modes = kindOf(uint64_t(system.f_type)).modes;
        hold = modes == HELD;
        std::filesystem::path probe;
        if (modes == TO_PROBE) {
            const int fd =
                createTemporary(folder, "modes", longestName(folder), m_names, PROBED_MODE, m_removals, probe);
            hold = fd < 0 || showsNoMoreThan(fd, PROBED_MODE);
            if (fd >= 0) {
                ::close(fd);
                removeListed(probe.string(), &m_removals);
            }
        }
    }
    m_known.emplace(folder.string(), hold);
    return hold;
}

} // namespace tsvl::utils
