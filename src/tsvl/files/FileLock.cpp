#include "tsvl/files/FileLock.h"

#include "tsvl/files/FileError.h"
#include "tsvl/files/FilePlaces.h"
#include "tsvl/files/SignalCleanup.h"
#include "tsvl/utils/Text.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace tsvl::utils {

namespace fs = std::filesystem;

LockState lockFile(int fd, bool exclusive, bool wait) {
    struct flock range {};
    range.l_type = short(exclusive ? F_WRLCK : F_RDLCK);
    range.l_whence = SEEK_SET;
    // Start 0 and length 0: the whole file, however long it grows.
    while (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &range) != 0) {
        switch (errno) {
        case EINTR: continue;
        case EAGAIN:
        case EACCES: return LockState::BUSY;
        case ENOLCK:
        case EOPNOTSUPP:
        case ENOSYS: return LockState::UNSUPPORTED;
        default: throw std::system_error(errno, std::generic_category());
        }
    }
    return LockState::HELD;
}

FolderLock::FolderLock(const fs::path& folder, const std::string& name, const Events& events, bool wait,
                       RemovalList* removals)
    : m_file(folder / name), m_removals(removals) {
    const auto fail = [&](int error) {
        throw FileError(folder, "cannot lock the folder '" + printable(folder.string()) + "'",
                        '\'' + printable(m_file.string()) + "': " + systemReason(error));
    };
    bool waited = false;
    for (;;) {
        bool created = true;
        m_fd = ::open(m_file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (m_fd < 0 && errno == EEXIST) {
            created = false;
            m_fd = ::open(m_file.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
            if (m_fd < 0 && errno == ENOENT)
                continue; // Its holder has just released it.
        }
        if (m_fd < 0)
            fail(errno);
        // Whoever can write into the folder can take its lock, whatever their mask of permissions.
        if (created)
            (void)fchmod(m_fd, 0666);

        LockState state = LockState::HELD;
        try {
            state = lockFile(m_fd, /*exclusive=*/true, /*wait=*/false);
            if (state == LockState::BUSY && wait) {
                if (!waited && events.onWait)
                    events.onWait(folder);
                waited = true;
                state = lockFile(m_fd, /*exclusive=*/true, /*wait=*/true);
            }
        } catch (const std::system_error& error) {
            ::close(m_fd);
            m_fd = -1;
            if (created)
                (void)unlink(m_file.c_str());
            fail(error.code().value());
        }
        if (state == LockState::UNSUPPORTED) {
            ::close(m_fd);
            m_fd = -1;
            if (created)
                (void)unlink(m_file.c_str());
            if (events.onNoLocks)
                events.onNoLocks(folder);
            m_held = true;
            return;
        }
        if (state == LockState::BUSY) {
            ::close(m_fd);
            m_fd = -1;
            return;
        }
        // The run that held it before removed its file: the lock guards nothing then, and a new file may hold another.
        struct stat locked {};
        struct stat named {};
        if (fstat(m_fd, &locked) == 0 && lstat(m_file.c_str(), &named) == 0 && isSameInode(locked, named))
            break;
        ::close(m_fd);
        m_fd = -1;
    }
    m_held = true;
    if (m_removals)
        m_removals->addFile(m_file.string());
}

FolderLock::~FolderLock() {
    if (m_fd < 0)
        return;
    // Removed while it is held, so that whoever waits for it sees that it is gone.
    (void)unlink(m_file.c_str());
    if (m_removals)
        m_removals->removeFile(m_file.string());
    ::close(m_fd);
}

} // namespace tsvl::utils
