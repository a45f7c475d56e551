#include "tsvl/files/PlacementChecks.h"

#include "tsvl/files/FileError.h"
#include "tsvl/files/FilePlaces.h"
#include "tsvl/files/TemporaryFile.h"
#include "tsvl/utils/Text.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tsvl::utils {

namespace fs = std::filesystem;

namespace {

constexpr uint64_t UNCHANGEABLE = STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND;
constexpr unsigned WANTED = STATX_BASIC_STATS | STATX_MNT_ID;

/// What the file system keeps of `path`, its link not followed: what lstat tells, its mount and its attributes.
std::optional<struct statx> statusOf(const fs::path& path) {
    struct statx status {};
    if (statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, WANTED, &status) != 0)
        return std::nullopt;
    return status;
}

/// Whether the flags of the file at `path` say "chattr +i" or "+a", asked of the file itself.
bool hasUnchangeableFlags(const fs::path& path) {
    const int fd = openAsInput(path);
    if (fd < 0)
        return false;
    int flags = 0;
    const bool known = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    ::close(fd);
    return known && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
}

/// As `isImmutableOrAppendOnly`, for the file at `path` whose status is `status`: its own attributes where the file
/// system gives them, which is most.
bool isUnchangeable(const fs::path& path, const struct statx& status) {
    if (S_ISLNK(status.stx_mode))
        return false;
    if ((status.stx_attributes_mask & UNCHANGEABLE) == UNCHANGEABLE)
        return (status.stx_attributes & UNCHANGEABLE) != 0;
    return hasUnchangeableFlags(path);
}

/// Whether something is mounted at the file of `status` in the folder of `folderStatus`. Not by the device: on an
/// overlay of two file systems, a file and its folder report different ones.
bool isMountPoint(const struct statx& status, const struct statx& folderStatus) {
    if ((status.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 &&
        (status.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0)
        return true;
    return (status.stx_mask & STATX_MNT_ID) != 0 && (folderStatus.stx_mask & STATX_MNT_ID) != 0 &&
           status.stx_mnt_id != folderStatus.stx_mnt_id;
}

std::string at(const fs::path& path, const std::string& reason) {
    return '\'' + printable(path.string()) + "': " + reason;
}

/// Why no file can be put into `folder`, or nothing; then `folderStatus` holds what stat tells of it.
std::optional<std::string> whyNoFileGoesInto(const fs::path& folder, struct statx& folderStatus) {
    // The same as lstat unless it is a link, which is then followed.
    auto status = statusOf(folder);
    const bool isLink = status && S_ISLNK(status->stx_mode);
    if (isLink) {
        status.emplace();
        if (statx(AT_FDCWD, folder.c_str(), 0, WANTED, &*status) != 0)
            status.reset();
    }
    if (!status)
        return at(folder, systemReason(errno));
    if (access(folder.c_str(), W_OK | X_OK) != 0)
        return at(folder, systemReason(errno));
    if (!isLink && isUnchangeable(folder, *status))
        return at(folder, systemReason(EPERM));
    folderStatus = *status;
    return std::nullopt;
}

} // namespace

bool isImmutableOrAppendOnly(const fs::path& path) {
    const auto status = statusOf(path);
    return status && isUnchangeable(path, *status);
}

std::optional<std::string> PlaceChecks::whyCannotTakePlace(const fs::path& place, const TemporaryFile& temporary) {
    const fs::path folder = place.parent_path();
    auto known = m_folders.find(folder);
    if (known == m_folders.end()) {
        struct statx status {};
        if (auto why = whyNoFileGoesInto(folder, status))
            return why;
        known = m_folders.emplace(folder, status).first;
    }
    const struct statx& folderStatus = known->second;
    if (!temporary.isAt(temporary.path()))
        return "its temporary '" + printable(temporary.path().string()) + "' is gone or was replaced";

    const auto status = statusOf(place);
    if (!status)
        return std::nullopt;
    if (S_ISDIR(status->stx_mode))
        return '\'' + printable(place.string()) + "' is a folder";
    if (access(place.c_str(), W_OK) != 0)
        return at(place, systemReason(errno));
    // A file mounted onto it, also one of the same file system, cannot be renamed over.
    if (isMountPoint(*status, folderStatus))
        return at(place, systemReason(EBUSY));
    // In a folder such as /tmp, only the owner of a file or of the folder may replace it.
    if ((folderStatus.stx_mode & S_ISVTX) != 0) {
        const uid_t user = geteuid();
        if (user != 0 && status->stx_uid != user && folderStatus.stx_uid != user)
            return at(place, systemReason(EPERM));
    }
    if (isUnchangeable(place, *status))
        return at(place, systemReason(EPERM));
    return std::nullopt;
}

} // namespace tsvl::utils
