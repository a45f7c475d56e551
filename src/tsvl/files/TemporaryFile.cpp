#include "tsvl/files/TemporaryFile.h"

#include "tsvl/files/FileError.h"
#include "tsvl/files/FileLock.h"
#include "tsvl/files/FilePlaces.h"
#include "tsvl/files/Renames.h"
#include "tsvl/files/SignalCleanup.h"
#include "tsvl/utils/Text.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <random>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace tsvl::utils {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view TEMPORARY_END = ".tmp";
/// The length of a run's token. An older version put its process's number there, which has fewer digits.
constexpr int TOKEN_DIGITS = 16;
/// Runs that collide on a name, or lose a new file to a clean-up, try again this often.
constexpr int ATTEMPTS = 100;

bool isDigits(std::string_view text, bool hex) {
    return !text.empty() &&
           std::ranges::all_of(text, [&](char c) { return (c >= '0' && c <= '9') || (hex && c >= 'a' && c <= 'f'); });
}

/// A folder that another user made in a file's place since it was checked: it must not be moved aside and lost.
bool isFolder(const fs::path& path) {
    struct stat status {};
    return lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

/// Whether no process of this process namespace is numbered `process`; one that no process can have is gone.
bool isGone(uintmax_t process) {
    if (process == 0 || process > uintmax_t(std::numeric_limits<pid_t>::max()))
        return true;
    return kill(pid_t(process), 0) != 0 && errno == ESRCH;
}

} // namespace

TemporaryNames::TemporaryNames(std::string mark) : m_mark(std::move(mark)) {
    std::random_device random;
    const uint64_t token = (uint64_t(random()) << 32) ^ random();
    char text[TOKEN_DIGITS + 1];
    std::snprintf(text, sizeof text, "%0*llx", TOKEN_DIGITS, static_cast<unsigned long long>(token));
    m_token = text;
}

std::string TemporaryNames::make(std::string_view name, size_t longest) {
    const std::string tail = '.' + m_mark + '-' + m_token + '-' + std::to_string(m_next++) + std::string(TEMPORARY_END);
    const size_t room = longest > tail.size() + 1 ? longest - tail.size() - 1 : 0;
    std::string kept(name.substr(0, std::min(room, name.size())));
    // Never cut a character of several bytes in two.
    while (!kept.empty() && kept.size() < name.size() && (static_cast<unsigned char>(name[kept.size()]) & 0xC0) == 0x80)
        kept.pop_back();
    return '.' + kept + tail;
}

std::optional<std::string_view> TemporaryNames::tokenOf(std::string_view name) const {
    if (!name.starts_with('.') || !name.ends_with(TEMPORARY_END))
        return std::nullopt;
    name.remove_suffix(TEMPORARY_END.size());
    const std::string mark = '.' + m_mark + '-';
    const size_t at = name.rfind(mark);
    if (at == std::string_view::npos || at == 0)
        return std::nullopt;
    const std::string_view rest = name.substr(at + mark.size());
    const size_t dash = rest.find('-');
    if (dash == std::string_view::npos || !isDigits(rest.substr(0, dash), /*hex=*/true) ||
        !isDigits(rest.substr(dash + 1), /*hex=*/false))
        return std::nullopt;
    return rest.substr(0, dash);
}

bool TemporaryNames::matches(std::string_view name) const {
    return tokenOf(name).has_value();
}

std::optional<uintmax_t> TemporaryNames::olderProcess(std::string_view name) const {
    const std::optional<std::string_view> token = tokenOf(name);
    if (!token || token->size() == size_t(TOKEN_DIGITS) || !isDigits(*token, /*hex=*/false))
        return std::nullopt;
    uintmax_t process = 0;
    if (std::from_chars(token->data(), token->data() + token->size(), process).ec != std::errc())
        return UINTMAX_MAX;
    return process;
}

size_t longestName(const fs::path& folder) {
    const long longest = pathconf(folder.c_str(), _PC_NAME_MAX);
    return longest > 0 ? size_t(longest) : size_t(NAME_MAX);
}

TemporaryFile::TemporaryFile(const fs::path& place, TemporaryNames& names, RemovalList& removals,
                             const fs::path& shownAs, std::optional<size_t> longestGiven)
    : m_removals(removals) {
    const fs::path folder = place.parent_path();
    const auto fail = [&](int error) {
        return FileError(shownAs, "cannot open '" + printable(shownAs.string()) + "' for writing", systemReason(error));
    };
    const size_t longest = longestGiven ? *longestGiven : longestName(folder);
    for (int attempt = 0; attempt < ATTEMPTS; ++attempt) {
        m_path = folder / names.make(place.filename().string(), longest);
        {
            const SignalsHeld held;
            m_fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (m_fd < 0 && errno == EEXIST)
                continue;
            if (m_fd < 0)
                throw fail(errno);
            m_removals.addFile(m_path.string());
        }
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
    if (m_state == State::WRITTEN)
        removeName();
    else
        ::close(m_fd);
}

void TemporaryFile::removeName() noexcept {
    // Closed first: on NFS, a file removed while it is open lingers under another name until it is closed.
    ::close(m_fd);
    m_fd = -1;
    {
        // Forgotten as it goes, as the lock file is: a signal must never remove what another took the name for since.
        const SignalsHeld held;
        (void)unlink(m_path.c_str());
        m_removals.removeFile(m_path.string());
    }
    m_state = State::DISCARDED;
}

fs::path TemporaryFile::holder() const {
    switch (m_state) {
    case State::EXCHANGED: return m_path;
    case State::SET_ASIDE: return m_aside;
    default: return {};
    }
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

struct stat TemporaryFile::identity() const {
    struct stat own {};
    (void)fstat(m_fd, &own);
    return own;
}

std::vector<NotKept> TemporaryFile::keepAttributesOf(const fs::path& earlier) const {
    int fd = ::open(earlier.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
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
    (void)sync_file_range(m_fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

int TemporaryFile::sync() const noexcept {
    // Also the attributes that it was given for the file it replaces.
    while (fsync(m_fd) != 0)
        if (errno != EINTR)
            return errno;
    return 0;
}

void TemporaryFile::replace(const fs::path& place) {
    const auto refuse = [](int error, const fs::path& file) {
        throw std::system_error(error, std::generic_category(), '\'' + printable(file.string()) + '\'');
    };
    if (m_state != State::WRITTEN)
        throw std::logic_error("'" + printable(m_path.string()) + "' is no longer a temporary");
    if (!isAt(m_path))
        throw std::system_error(std::make_error_code(std::errc::no_such_file_or_directory),
                                "its temporary '" + printable(m_path.string()) + "' is gone or was replaced");
    m_place = place;
    struct stat status {};
    if (lstat(place.c_str(), &status) != 0) {
        if (const int error = renameNoReplace(m_path, place); error != 0)
            refuse(error, place);
        m_state = State::PLACED_AS_NEW;
        m_removals.removeFile(m_path.string());
    } else {
        // From the exchange on, the name holds the earlier file, which a signal must not remove.
        m_removals.removeFile(m_path.string());
        if (renameat2(AT_FDCWD, m_path.c_str(), AT_FDCWD, place.c_str(), RENAME_EXCHANGE) == 0) {
            m_state = State::EXCHANGED;
            if (isFolder(m_path))
                refuse(EISDIR, place);
        } else if (const int error = errno; !refusesRenameFlag(error)) {
            m_removals.addFile(m_path.string());
            refuse(error, place);
        } else {
            m_removals.addFile(m_path.string());
            // As on NFS: the earlier file steps aside for a moment.
            if (const int failed = renameNoReplace(place, m_aside); failed != 0)
                refuse(failed, place);
            if (isFolder(m_aside)) {
                (void)renameNoReplace(m_aside, place);
                refuse(EISDIR, place);
            }
            if (const int failed = renameNoReplace(m_path, place); failed != 0) {
                // Whoever took the vacated place keeps it, and the earlier file its name aside, which the record of
                // the commit names for the next run.
                if (renameNoReplace(m_aside, place) != 0) {
                    m_state = State::SET_ASIDE;
                    throw std::system_error(failed, std::generic_category(),
                                            '\'' + printable(place.string()) + "', whose earlier file is now '" +
                                                printable(m_aside.string()) + '\'');
                }
                refuse(failed, place);
            }
            m_state = State::SET_ASIDE;
            m_removals.removeFile(m_path.string());
        }
    }
    // Whoever could swap the temporary for a link in the moment before it moved would have put the link there.
    if (!isAt(place))
        throw std::system_error(std::make_error_code(std::errc::operation_not_permitted),
                                '\'' + printable(place.string()) +
                                    "' is not the file that was written, but another put there");
}

int TemporaryFile::restore() noexcept {
    switch (m_state) {
    case State::EXCHANGED:
        if (renameat2(AT_FDCWD, m_path.c_str(), AT_FDCWD, m_place.c_str(), RENAME_EXCHANGE) != 0)
            return errno;
        m_removals.addFile(m_path.string());
        m_state = State::WRITTEN;
        return 0;
    case State::SET_ASIDE: {
        // Over the new file only: one that another process put in the place that the earlier one left stays.
        const int error = isAt(m_place) ? (rename(m_aside.c_str(), m_place.c_str()) == 0 ? 0 : errno)
                                        : renameNoReplace(m_aside, m_place);
        if (error != 0)
            return error;
        m_state = State::DISCARDED;
        return 0;
    }
    case State::PLACED_AS_NEW:
        if (isAt(m_place) && unlink(m_place.c_str()) != 0)
            return errno;
        m_state = State::DISCARDED;
        return 0;
    default: return 0;
    }
}

void TemporaryFile::release() noexcept {
    const fs::path earlier = holder();
    if (!earlier.empty())
        (void)unlink(earlier.c_str());
    if (m_state == State::PLACED_AS_NEW || !earlier.empty())
        m_state = State::RELEASED;
}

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
        const int fd = openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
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
