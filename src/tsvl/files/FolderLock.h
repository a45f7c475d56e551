#pragma once

#include "tsvl/files/FileLock.h"

#include <filesystem>
#include <functional>
#include <string>

namespace tsvl::utils {

class RemovalList;

/// An exclusive lock on a folder, for as long as it lives, so that two runs put their files into it by turns. A folder
/// cannot be opened for writing, so the lock lies on a file in it, `name`, which is removed when the lock is released.
/// A run that waits for it learns after it has the lock whether the file it locked is still the one of that name.
class FolderLock {
public:
    struct Events {
        /// Another holds the lock; called once before waiting for it.
        std::function<void(const std::filesystem::path& folder)> onWait;
        /// The file system keeps no locks: the run goes on without one.
        std::function<void(const std::filesystem::path& folder)> onNoLocks;
    };

    /// With `wait` false, gives up at once if another holds the lock: see `held`. Throws a FileError naming the folder
    /// if the lock cannot be taken, and whose the file is if it is one that this user may not open. `removals`, if
    /// given, removes the lock's file if a signal ends the process; without it, such a signal may leave the file.
    FolderLock(const std::filesystem::path& folder, const std::string& name, const Events& events, bool wait = true,
               RemovalList* removals = nullptr);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    /// Whether the folder is locked, or cannot be locked on its file system.
    [[nodiscard]] bool held() const { return m_state != LockState::BUSY; }
    /// Whether it keeps out every other run while it is held: false where the file system keeps no locks.
    [[nodiscard]] bool keepsOut() const { return m_state != LockState::UNSUPPORTED; }

private:
    std::filesystem::path m_file;
    RemovalList* m_removals;
    int m_fd = -1;
    /// BUSY until it is held.
    LockState m_state = LockState::BUSY;
};

} // namespace tsvl::utils
