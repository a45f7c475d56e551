#include "tsvl/files/Syncs.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace tsvl::utils {

void startWriteBack(int fd) noexcept {
    (void)sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

int syncFile(int fd) noexcept {
    while (fsync(fd) != 0)
        if (errno != EINTR)
            return errno;
    return 0;
}

int syncData(int fd) noexcept {
    while (fdatasync(fd) != 0)
        if (errno != EINTR)
            return errno;
    return 0;
}

int syncFolder(const std::filesystem::path& folder) noexcept {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int error = syncFile(fd);
    // A file system that keeps its folders in order by itself, or cannot sync one.
    if (error == EINVAL || error == ENOTSUP)
        error = 0;
    ::close(fd);
    return error;
}

} // namespace tsvl::utils
