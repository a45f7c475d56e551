/*
 * Locks a whole file through Linux's open file description locks and sorts the outcome into a
 * `LockState` or an exception.
 */
#include "tsvl/files/FileLock.h"

#include <cerrno>
#include <fcntl.h>
#include <system_error>

namespace tsvl::utils {

LockState lockFile(int fd, bool exclusive, bool wait) {
    // The braces also zero `l_pid`, which these lock commands demand.
    struct flock range {};
    range.l_type = short(exclusive ? F_WRLCK : F_RDLCK);
    range.l_whence = SEEK_SET;
    // Start 0 and length 0: the whole file, however long it grows.
    while (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &range) != 0) {
        switch (errno) {
        // Continues the loop, not the switch: a signal merely repeats the request.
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

} // namespace tsvl::utils
