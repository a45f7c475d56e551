#include "tsvl/files/StaleTemporaries.h"

#include "tsvl/files/FileLock.h"
#include "tsvl/files/FilePlaces.h"
#include "tsvl/files/TemporaryNames.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace tsvl::utils {

namespace fs = std::filesystem;

namespace {

/// Whether no process of this process namespace is numbered `process`; one that no process can have is gone.
bool isGone(uintmax_t process) {
    if (process == 0 || process > uintmax_t(std::numeric_limits<pid_t>::max()))
        return true;
    return kill(pid_t(process), 0) != 0 && errno == ESRCH;
}

} // namespace

void removeStaleTemporaries(const fs::path& folder, const TemporaryNames& names) {
    DIR* directory = opendir(folder.c_str());
    if (!directory)
        return;
    std::vector<std::string> candidates;
    while (const dirent* item = readdir(directory))
        if (names.matches(item->d_name))
            candidates.emplace_back(item->d_name);
    const int folderFd = dirfd(directory);
    for (const std::string& name : candidates) {
        const int fd = openAsInput(name, folderFd);
        if (fd < 0)
            continue;
        struct stat own {};
        struct stat named {};
        LockState state = LockState::BUSY;
        const std::optional<uintmax_t> older = names.olderProcess(name);
        if (fstat(fd, &own) == 0 && S_ISREG(own.st_mode)) {
            try {
                // A shared lock, since the file may not be ours to write; it keeps out its owner's exclusive one.
                state = lockFile(fd, /*exclusive=*/false, /*wait=*/false);
            } catch (const std::system_error&) {
            }
        }
        // An older version held no lock on its temporaries: while its process lives, it may still be writing one.
        const bool unused = state == LockState::HELD && (!older || isGone(*older));
        if (unused && fstatat(folderFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && isSameInode(own, named))
            (void)unlinkat(folderFd, name.c_str(), 0);
        ::close(fd);
        if (state == LockState::UNSUPPORTED)
            break;
    }
    closedir(directory);
}

} // namespace tsvl::utils
