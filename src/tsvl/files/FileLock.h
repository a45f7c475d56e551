#pragma once

namespace tsvl::utils {

/// What asking the kernel for a lock gave.
enum class LockState {
    HELD,
    /// Another holds a lock that stands in the way.
    BUSY,
    /// The file system keeps no locks.
    UNSUPPORTED,
};

/// Locks all of the file open as `fd` for its open file description, which is what the lock belongs to: it goes when
/// the last descriptor of that opening is closed, also when the process dies, in any process namespace or container,
/// and on NFS. An exclusive lock needs `fd` open for writing, as NFS demands. With `wait`, waits while it is BUSY.
/// Throws a std::system_error for any other failure.
[[nodiscard]] LockState lockFile(int fd, bool exclusive, bool wait);

} // namespace tsvl::utils
