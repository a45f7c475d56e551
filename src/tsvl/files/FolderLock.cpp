#include "tsvl/files/FolderLock.h"

#include "tsvl/files/FileError.h"
#include "tsvl/files/FileLock.h"
#include "tsvl/files/FilePlaces.h"
#include "tsvl/files/SignalCleanup.h"
#include "tsvl/files/UserNames.h"
#include "tsvl/utils/Text.h"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace tsvl::utils {

namespace fs = std::filesystem;

namespace {

/// `file` exists, but this run may not open it for writing: it was made by another user, in a mode that keeps out
/// everybody else. It guards nothing once no run is under way, and only its owner, or whoever may remove it, can help.
[[noreturn]] void refuseForeignLock(const fs::path& folder, const fs::path& file, int error) {
    std::string reason = reasonAt(file, error);
    struct stat status {};
    if (lstat(file.c_str(), &status) == 0)
        reason += "; it belongs to " + userName(status.st_uid) +
                  ", and may be removed once no run into the folder is under way";
    throw FileError(folder, "cannot lock the folder '" + printable(folder.string()) + "'", reason);
}

} // namespace

FolderLock::FolderLock(const fs::path& folder, const std::string& name, const Events& events, bool wait,
                       RemovalList* removals)
    : m_file(folder / name), m_removals(removals) {
    const auto fail = [&](int error) {
        throw FileError(folder, "cannot lock the folder '" + printable(folder.string()) + "'", reasonAt(m_file, error));
    };
    // A file that this made, and that no other run has locked, goes with it.
    const auto abandon = [&](bool made) {
        ::close(m_fd);
        m_fd = -1;
        if (made)
            (void)unlink(m_file.c_str());
    };
    bool waited = false;
    for (;;) {
        // A signal that ends the run finds the file not yet made, listed for removal, or already removed again: it
        // never stays behind, nor goes while another run holds it.
        std::optional<SignalsHeld> held(std::in_place);
        bool created = true;
        m_fd = ::open(m_file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (m_fd < 0 && errno == EEXIST) {
            created = false;
            m_fd = ::open(m_file.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
            if (m_fd < 0 && errno == ENOENT)
                continue; // Its holder has just released it.
            if (m_fd < 0 && errno == EACCES)
                refuseForeignLock(folder, m_file, errno);
        }
        if (m_fd < 0)
            fail(errno);
        // Whoever can write into the folder can take its lock, whatever their mask of permissions.
        if (created)
            (void)fchmod(m_fd, 0666);

        LockState state = LockState::HELD;
        try {
            state = lockFile(m_fd, /*exclusive=*/true, /*wait=*/false);
            if (state == LockState::BUSY) {
                // Another run opened the new file and locked it first: from now on it is that run's to remove.
                created = false;
                if (wait) {
                    held.reset();
                    if (!waited && events.onWait)
                        events.onWait(folder);
                    waited = true;
                    state = lockFile(m_fd, /*exclusive=*/true, /*wait=*/true);
                    held.emplace();
                }
            }
        } catch (const std::system_error& error) {
            if (!held)
                held.emplace();
            abandon(created);
            fail(error.code().value());
        }
        if (state == LockState::UNSUPPORTED) {
            abandon(created);
            held.reset();
            if (events.onNoLocks)
                events.onNoLocks(folder);
            m_state = LockState::UNSUPPORTED;
            return;
        }
        if (state == LockState::BUSY) {
            abandon(/*made=*/false);
            return;
        }
        // The run that held it before removed its file: the lock guards nothing then, and a new file may hold another.
        struct stat locked {};
        struct stat named {};
        if (fstat(m_fd, &locked) == 0 && lstat(m_file.c_str(), &named) == 0 && isSameInode(locked, named)) {
            m_state = LockState::HELD;
            if (m_removals)
                m_removals->addFile(m_file.string());
            return;
        }
        abandon(/*made=*/false);
    }
}

FolderLock::~FolderLock() {
    if (m_fd < 0)
        return;
    // Removed while it is held, so that whoever waits for it sees that it is gone; and forgotten at once, lest a signal
    // remove the file of the run that takes the lock next.
    removeListed(m_file.string(), m_removals);
    ::close(m_fd);
}

} // namespace tsvl::utils
