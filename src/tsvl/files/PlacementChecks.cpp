#include "tsvl/files/PlacementChecks.h"

#include "tsvl/files/FileError.h"
#include "tsvl/files/TemporaryFile.h"
#include "tsvl/utils/Text.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tsvl::utils {

namespace fs = std::filesystem;

namespace {

/// Whether something is mounted at `path` in `folder`. Not by the device: on an overlay of two file systems, a file
/// and its folder report different ones.
bool isMountPoint(const fs::path& path, const fs::path& folder) {
    struct statx status {};
    struct statx folderStatus {};
    if (statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &status) != 0)
        return false;
    if ((status.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 &&
        (status.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0)
        return true;
    return (status.stx_mask & STATX_MNT_ID) != 0 &&
           statx(AT_FDCWD, folder.c_str(), 0, STATX_MNT_ID, &folderStatus) == 0 &&
           (folderStatus.stx_mask & STATX_MNT_ID) != 0 && status.stx_mnt_id != folderStatus.stx_mnt_id;
}

std::string at(const fs::path& path, const std::string& reason) {
    return '\'' + printable(path.string()) + "': " + reason;
}

} // namespace

bool isImmutableOrAppendOnly(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    const bool known = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    ::close(fd);
    return known && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
}

std::optional<std::string> whyCannotTakePlace(const fs::path& place, const TemporaryFile& temporary) {
    const fs::path folder = place.parent_path();
    struct stat folderStatus {};
    if (stat(folder.c_str(), &folderStatus) != 0)
        return at(folder, systemReason(errno));
    if (access(folder.c_str(), W_OK | X_OK) != 0)
        return at(folder, systemReason(errno));
    if (isImmutableOrAppendOnly(folder))
        return at(folder, systemReason(EPERM));
    if (!temporary.isAt(temporary.path()))
        return "its temporary '" + printable(temporary.path().string()) + "' is gone or was replaced";

    struct stat status {};
    if (lstat(place.c_str(), &status) != 0)
        return std::nullopt;
    if (S_ISDIR(status.st_mode))
        return '\'' + printable(place.string()) + "' is a folder";
    if (access(place.c_str(), W_OK) != 0)
        return at(place, systemReason(errno));
    // A file mounted onto it, also one of the same file system, cannot be renamed over.
    if (isMountPoint(place, folder))
        return at(place, systemReason(EBUSY));
    // In a folder such as /tmp, only the owner of a file or of the folder may replace it.
    const uid_t user = geteuid();
    if ((folderStatus.st_mode & S_ISVTX) != 0 && user != 0 && status.st_uid != user && folderStatus.st_uid != user)
        return at(place, systemReason(EPERM));
    if (isImmutableOrAppendOnly(place))
        return at(place, systemReason(EPERM));
    return std::nullopt;
}

} // namespace tsvl::utils
