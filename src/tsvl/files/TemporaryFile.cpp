#include "tsvl/files/TemporaryFile.h"

#include "tsvl/files/Checksum.h"
#include "tsvl/files/FileError.h"
#include "tsvl/files/FileLock.h"
#include "tsvl/files/FilePlaces.h"
#include "tsvl/files/Renames.h"
#include "tsvl/files/SignalCleanup.h"
#include "tsvl/files/Syncs.h"
#include "tsvl/files/TemporaryNames.h"
#include "tsvl/utils/Text.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace tsvl::utils {

namespace fs = std::filesystem;

namespace {

/// Runs that lose a new file to a clean-up try again this often.
constexpr int ATTEMPTS = 100;

/// A folder that another user made in a file's place since it was checked: it must not be moved aside and lost.
bool isFolder(const fs::path& path) {
    struct stat status {};
    return lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace

TemporaryFile::TemporaryFile(const fs::path& place, TemporaryNames& names, RemovalList& removals,
                             const fs::path& shownAs, std::optional<size_t> longestGiven)
    : m_removals(removals) {
    const fs::path folder = place.parent_path();
    const auto fail = [&](int error) {
        return FileError(shownAs, "cannot open '" + printable(shownAs.string()) + "' for writing", systemReason(error));
    };
    const size_t longest = longestGiven ? *longestGiven : longestName(folder);
    for (int attempt = 0; attempt < ATTEMPTS; ++attempt) {
        m_fd = createTemporary(folder, place.filename().string(), longest, names, 0666, m_removals, m_path);
        if (m_fd < 0)
            throw fail(errno);
        LockState state = LockState::UNSUPPORTED;
        try {
            state = lockFile(m_fd, /*exclusive=*/true, /*wait=*/false);
        } catch (const std::system_error& error) {
            removeName();
            throw fail(error.code().value());
        }
        if (state == LockState::UNSUPPORTED || (state == LockState::HELD && isAt(m_path))) {
            m_aside = folder / names.make(place.filename().string(), longest);
            return;
        }
        // A run that cleans the folder took the new file for a stale one before it was locked, and removed it. Any
        // other file under its name was put there by another user of the folder, who may do so again.
        struct stat named {};
        if (state == LockState::HELD && lstat(m_path.c_str(), &named) == 0) {
            removeName();
            throw FileError(shownAs, "cannot open '" + printable(shownAs.string()) + "' for writing",
                            "its temporary '" + printable(m_path.string()) + "' was replaced by another file");
        }
        ::close(m_fd);
        m_fd = -1;
        m_removals.removeFile(m_path.string());
    }
    throw fail(EEXIST);
}

TemporaryFile::~TemporaryFile() {
    if (m_fd < 0)
        return;
    if (!m_moved)
        removeName();
    else
        ::close(m_fd);
}

void TemporaryFile::removeName() noexcept {
    // Closed first: on NFS, a file removed while it is open lingers under another name until it is closed.
    ::close(m_fd);
    m_fd = -1;
    removeListed(m_path.string(), &m_removals);
}

void TemporaryFile::forget() noexcept {
    m_removals.removeFile(m_path.string());
    m_moved = true;
}

int TemporaryFile::duplicate() const {
    const int copy = fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        throw std::system_error(errno, std::generic_category(), "cannot write '" + printable(m_path.string()) + "'");
    return copy;
}

bool TemporaryFile::isAt(const fs::path& path) const {
    struct stat own {};
    struct stat named {};
    return fstat(m_fd, &own) == 0 && lstat(path.c_str(), &named) == 0 && isSameInode(own, named);
}

ContentIdentity TemporaryFile::content(const fs::path& shownAs) const {
    struct stat own {};
    ContentIdentity identity;
    if (fstat(m_fd, &own) == 0) {
        identity = sizeAndTimeOf(own);
        identity.checksum = checksumOfFile(m_fd, identity.size);
    }
    if (identity.checksum == 0)
        throw FileError(shownAs, "cannot write '" + printable(shownAs.string()) + "' in full",
                        "it cannot be read back: " + systemReason(errno));
    return identity;
}

std::vector<NotKept> TemporaryFile::keepAttributesOf(const fs::path& earlier) const {
    int fd = openAsInput(earlier);
    // A file that the user may write but not read, or that another process holds a lease on, still has a mode and a
    // group to keep.
    if (fd < 0)
        fd = ::open(earlier.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return {};
    std::vector<NotKept> lost;
    struct stat status {};
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode))
        lost = copyAttributes(fd, status, m_fd);
    ::close(fd);
    return lost;
}

void TemporaryFile::startSync() const noexcept {
    startWriteBack(m_fd);
}

int TemporaryFile::addTo(SyncBatch& batch) const noexcept {
    return batch.addFile(m_fd, m_path.parent_path());
}

void TemporaryFile::replace(const fs::path& place) {
    const auto refuse = [](int error, const fs::path& file) {
        throw std::system_error(error, std::generic_category(), '\'' + printable(file.string()) + '\'');
    };
    if (m_moved)
        throw std::logic_error("'" + printable(m_path.string()) + "' is no longer a temporary");
    if (!isAt(m_path))
        throw std::system_error(std::make_error_code(std::errc::no_such_file_or_directory),
                                "its temporary '" + printable(m_path.string()) + "' is gone or was replaced");
    // From here on, its name may hold the earlier file, which a signal must not remove.
    forget();
    struct stat status {};
    if (lstat(place.c_str(), &status) != 0) {
        if (const int error = renameNoReplace(m_path, place); error != 0)
            refuse(error, place);
    } else if (renameat2(AT_FDCWD, m_path.c_str(), AT_FDCWD, place.c_str(), RENAME_EXCHANGE) == 0) {
        // A folder that another user made in the file's place since it was checked goes back at once: it must not be
        // left under a temporary's name.
        if (isFolder(m_path)) {
            (void)renameat2(AT_FDCWD, m_path.c_str(), AT_FDCWD, place.c_str(), RENAME_EXCHANGE);
            refuse(EISDIR, place);
        }
    } else if (const int error = errno; !refusesRenameFlag(error)) {
        refuse(error, place);
    } else {
        // As on NFS: the earlier file steps aside for a moment.
        if (const int failed = renameNoReplace(place, m_aside); failed != 0)
            refuse(failed, place);
        if (isFolder(m_aside)) {
            (void)renameNoReplace(m_aside, place);
            refuse(EISDIR, place);
        }
        if (const int failed = renameNoReplace(m_path, place); failed != 0) {
            // Whoever took the vacated place keeps it, and the earlier file its name aside, which the record of the
            // commit names for the next run.
            if (renameNoReplace(m_aside, place) != 0)
                throw std::system_error(failed, std::generic_category(),
                                        '\'' + printable(place.string()) + "', whose earlier file is now '" +
                                            printable(m_aside.string()) + '\'');
            refuse(failed, place);
        }
    }
    // A file that somebody put under the temporary's name in the moment before it moved would stand there now.
    if (!isAt(place))
        throw std::system_error(std::make_error_code(std::errc::operation_not_permitted),
                                '\'' + printable(place.string()) +
                                    "' is not the file that was written, but another put there");
}

} // namespace tsvl::utils
