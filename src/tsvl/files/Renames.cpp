#include "tsvl/files/Renames.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tsvl::utils {

bool refusesRenameFlag(int error) noexcept {
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

int renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) noexcept {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (!refusesRenameFlag(errno))
        return errno;
    if (link(from.c_str(), to.c_str()) == 0) {
        if (unlink(from.c_str()) == 0)
            return 0;
        // A file under both names would stand in the way of whatever is to take the place that it leaves.
        const int error = errno;
        (void)unlink(to.c_str());
        return error;
    }
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS)
        return errno;
    // No hard links on the file system, or none of a folder.
    struct stat status {};
    if (lstat(to.c_str(), &status) == 0)
        return EEXIST;
    if (errno != ENOENT)
        return errno;
    return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

} // namespace tsvl::utils
