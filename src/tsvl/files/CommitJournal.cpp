#include "tsvl/files/CommitJournal.h"

#include "tsvl/files/DescriptorBuffer.h"
#include "tsvl/files/FilePlaces.h"
#include "tsvl/files/Renames.h"
#include "tsvl/files/SignalCleanup.h"
#include "tsvl/files/Syncs.h"
#include "tsvl/files/TemporaryNames.h"
#include "tsvl/files/UserNames.h"
#include "tsvl/utils/Text.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <set>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace tsvl::utils {

namespace fs = std::filesystem;

namespace {

bool isPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

/// `relative`, as a record gives it, from the folder `base`.
fs::path resolve(const fs::path& base, const std::string& relative) {
    if (relative == ".")
        return base;
    fs::path joined = (base / relative).lexically_normal();
    if (!joined.has_filename() && joined != joined.root_path())
        joined = joined.parent_path();
    return joined;
}

/// What a name of a step holds now. The new and the earlier content of a file may be the same bytes: a name that holds
/// them holds both.
struct Holds {
    bool nothing = false;
    /// The content that the commit wrote.
    bool written = false;
    /// The content that stood in the place when the commit began.
    bool earlier = false;

    /// Anything else: a file that somebody changed or put there since.
    [[nodiscard]] bool other() const { return !nothing && !written && !earlier; }
};

/// Whether `seen` is the content `identity`: by its bytes, or at its size and time where either does not know them.
bool isContent(const ContentIdentity& seen, const ContentIdentity& identity) {
    if (seen.size != identity.size)
        return false;
    if (seen.checksum != 0 && identity.checksum != 0)
        return seen.checksum == identity.checksum;
    return seen.seconds == identity.seconds && seen.nanoseconds == identity.nanoseconds;
}

/// Reads the file at `path` once at most, and only where its size is that of a content of `step`.
Holds whatHolds(const fs::path& path, const CommitStep& step) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0)
        return {.nothing = errno == ENOENT};
    const auto size = uint64_t(status.st_size);
    if (!S_ISREG(status.st_mode) || (size != step.written.size && (!step.replaces || size != step.earlier.size)))
        return {};
    const ContentIdentity seen = contentOf(path, status);
    return {.written = isContent(seen, step.written), .earlier = step.replaces && isContent(seen, step.earlier)};
}

/// Whether a file that `status` describes counts as what a run made: it has one name, and only its owner may write it.
/// Anyone may give a file that they can see another name, and a file that others may write holds what they wrote.
std::optional<std::string> whyNotAsMade(const struct stat& status) {
    if (status.st_nlink != 1)
        return "it has " + std::to_string(status.st_nlink) + " names, where a run gives it one";
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return "others than its owner may write it, which a run allows nobody";
    return std::nullopt;
}

/// Whether a file of `owner` in the folder that `folder` describes moves files as its writer could have: anyone who may
/// write a folder that is not sticky may remove or rename any file in it anyway; in a sticky one, only the owner of a
/// file, or of the folder.
bool mayActIn(uid_t owner, const struct stat& folder) {
    return owner == geteuid() || owner == folder.st_uid || (folder.st_mode & S_ISVTX) == 0;
}

/// Why the run that `run` describes may still be under way, or nothing if it surely is not.
std::optional<std::string> whyMayLive(const RunIdentity& run) {
    const RunIdentity& self = RunIdentity::current();
    if (run.host != self.host)
        return "a run on the host '" + printable(run.host) + "', which may still be under way";
    // The machine started again since: no process of that run is left.
    if (run.boot != self.boot)
        return std::nullopt;
    if (run.processNamespace != self.processNamespace)
        return "a run in another process namespace, which may still be under way";
    if (RunIdentity::startOf(run.process) != run.started)
        return std::nullopt;
    return "the run of process " + std::to_string(run.process) + ", which is still under way";
}

/// One step of an undo or a completion, decided before the first is taken.
struct Act {
    enum class Kind { GIVE_BACK, REMOVE_NEW, REMOVE_HOLDER } kind;
    fs::path from;
    fs::path to;
    /// Whether it replaces what the commit wrote there.
    bool replacing = false;
};

} // namespace

std::string notReached(const fs::path& folder) {
    return "cannot put back or keep the files of an interrupted run, one of whose folders is '" +
           printable(folder.string()) + "'";
}

std::string cannotPutBack(const fs::path& folder) {
    return "cannot put back the earlier files of '" + printable(folder.string()) +
           "' that an interrupted run had begun to replace";
}

std::string runUnderWayIn(const fs::path& folder) {
    return "cannot write into '" + printable(folder.string()) +
           "' while a run that may still be under way puts its files there";
}

CommitJournal::CommitJournal(JournalNames names, const std::vector<fs::path>& folders,
                             std::vector<std::vector<CommitStep>> steps, std::string mark)
    : m_names(std::move(names)) {
    for (size_t i = 0; i < folders.size(); ++i) {
        Folder folder;
        folder.path = folders[i];
        folder.record.run = RunIdentity::current();
        for (const fs::path& other : folders)
            folder.record.folders.push_back(other.lexically_relative(folders[i]).string());
        folder.record.mark = mark;
        folder.record.steps = std::move(steps[i]);
        m_folders.push_back(std::move(folder));
    }
}

CommitJournal::CommitJournal(CommitJournal&& other) noexcept
    : m_names(std::move(other.m_names)), m_folders(std::move(other.m_folders)), m_removals(other.m_removals),
      m_found(other.m_found), m_committed(other.m_committed), m_undecided(other.m_undecided) {
    other.m_folders.clear();
}

CommitJournal::~CommitJournal() {
    for (Folder& folder : m_folders) {
        if (folder.fd >= 0)
            ::close(folder.fd);
        if (folder.temporary.empty())
            continue;
        removeListed(folder.temporary.string(), m_removals);
    }
}

FileError CommitJournal::unwritten(const Folder& folder, int error) const {
    const fs::path record = recordOf(folder);
    return FileError(record, "cannot write the record '" + printable(record.string()) + "' of the commit",
                     systemReason(error));
}

FileError CommitJournal::refusal(const Folder& folder, const std::string& reason, std::string_view end) const {
    return FileError(recordOf(folder), cannotPutBack(folder.path),
                     "its record '" + printable(recordOf(folder).string()) + "': " + reason + std::string(end));
}

FileError CommitJournal::refusalOfLive(const Folder& folder, const std::string& run) const {
    const FileError refused = refusal(folder, "it was written by " + run);
    return FileError(refused.path(), runUnderWayIn(folder.path), refused.reason());
}

void CommitJournal::check(const Folder& folder, const RecordFile& file) const {
    // In a sticky folder a record moves files only as its writer could have.
    if (!mayActIn(file.status.st_uid, file.folder))
        throw refusal(folder,
                      "it belongs to " + userName(file.status.st_uid) +
                          ", whose record is not obeyed in a folder where only the owner of a file may move it");
    if (const auto why = whyNotAsMade(file.status))
        throw refusal(folder, *why);
    const TemporaryNames& temporaries = *m_names.temporaries;
    const CommitRecord& record = folder.record;
    const auto refuseName = [&](const std::string& name) {
        return refusal(folder, "it names a file that no run writes, '" + printable(name) + "'");
    };
    // Each name once, so that no file is read or moved twice for one record.
    std::set<std::string_view> named{record.mark};
    const auto once = [&](const std::string& name) {
        if (!named.insert(name).second)
            throw refusal(folder, "it names '" + printable(name) + "' twice, which no run does");
    };
    for (const CommitStep& step : record.steps) {
        if (!isPlainName(step.place) || temporaries.matches(step.place) || step.place == m_names.record ||
            step.place == m_names.lock)
            throw refuseName(step.place);
        for (const std::string* holder : {&step.temporary, &step.aside})
            if (!isPlainName(*holder) || !temporaries.matches(*holder))
                throw refuseName(*holder);
        for (const std::string* name : {&step.place, &step.temporary, &step.aside})
            once(*name);
    }
    if (!isPlainName(record.mark) || !temporaries.matches(record.mark))
        throw refuseName(record.mark);
    for (const std::string& relative : record.folders)
        if (relative.empty() || relative.find('\0') != std::string::npos)
            throw refusal(folder, "it is cut short or damaged");
}

bool CommitJournal::readInto(Folder& folder) const {
    RecordFile file;
    try {
        file = readRecordFile(recordOf(folder));
        if (!file.exists)
            return false;
        folder.record = CommitRecord::decode(file.bytes);
    } catch (const std::runtime_error& error) {
        throw refusal(folder, error.what());
    }
    folder.recorded = true;
    folder.owner = file.status.st_uid;
    check(folder, file);
    return true;
}

std::vector<fs::path> CommitJournal::listedBy(const Folder& folder) {
    std::vector<fs::path> listed;
    for (const std::string& relative : folder.record.folders)
        listed.push_back(resolve(folder.path, relative));
    return listed;
}

std::optional<CommitJournal> CommitJournal::find(JournalNames names, const fs::path& folder) {
    CommitJournal journal(std::move(names), {}, {}, {});
    Folder found;
    found.path = folder;
    if (!journal.readInto(found))
        return std::nullopt;
    // Its own folder is in its list once.
    std::optional<size_t> own;
    for (fs::path& path : listedBy(found)) {
        if (path == folder) {
            if (own)
                throw journal.refusal(found, "it is cut short or damaged");
            own = journal.m_folders.size();
        }
        Folder each;
        each.path = std::move(path);
        journal.m_folders.push_back(std::move(each));
    }
    if (!own)
        throw journal.refusal(found, "it is cut short or damaged");
    journal.m_folders[*own] = std::move(found);
    journal.m_found = *own;
    return journal;
}

std::vector<fs::path> CommitJournal::folders() const {
    std::vector<fs::path> paths;
    for (const Folder& folder : m_folders)
        paths.push_back(folder.path);
    return paths;
}

std::vector<fs::path> CommitJournal::recordedFolders() const {
    std::vector<fs::path> paths;
    for (const Folder& folder : m_folders)
        if (folder.recorded)
            paths.push_back(folder.path);
    return paths;
}

std::optional<std::string> CommitJournal::whyMarkDoesNotCount(const struct stat& status) const {
    const Folder& found = m_folders[m_found];
    if (!S_ISREG(status.st_mode))
        return "it is not a regular file, which every mark is";
    if (const auto why = whyNotAsMade(status))
        return why;
    struct stat folder {};
    if (status.st_uid != found.owner || stat(m_folders.front().path.c_str(), &folder) != 0 ||
        !mayActIn(status.st_uid, folder))
        return "it belongs to " + userName(status.st_uid) + ", and the record '" + printable(recordOf(found).string()) +
               "' to " + userName(found.owner);
    return std::nullopt;
}

bool CommitJournal::mayHoldPartIn(const fs::path& folder) const {
    const auto at = std::ranges::find_if(m_folders, [&](const Folder& each) { return each.path == folder; });
    if (at == m_folders.end())
        return false;
    struct stat status {};
    if (at->recorded || lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return true;
    if (at == m_folders.begin() && lstat(markPath().c_str(), &status) == 0 && !whyMarkDoesNotCount(status))
        return true;
    Folder read;
    read.path = folder;
    try {
        return readInto(read) && read.owner == m_folders[m_found].owner &&
               read.record.mark == m_folders[m_found].record.mark;
    } catch (const FileError&) {
        // Only a lock tells what a record that cannot be read now is.
        return true;
    }
}

void CommitJournal::readOthers(bool locksKept, const std::function<bool(const fs::path&)>& held) {
    const Folder& found = m_folders[m_found];
    for (Folder& folder : m_folders) {
        if (&folder == &found || (held && !held(folder.path)))
            continue;
        Folder read;
        read.path = folder.path;
        if (!readInto(read))
            continue;
        // Each folder holds one record: one of another set tells that this commit has none there. Of two commits of
        // one set, the later would have dealt with the earlier first.
        const bool sameFolders = listedBy(read) == folders();
        if (read.record.mark != found.record.mark && !sameFolders)
            continue;
        if (read.record.mark != found.record.mark || !sameFolders)
            throw refusal(read,
                          "it is of another commit than the record '" + printable(recordOf(found).string()) + "'");
        if (read.owner != found.owner)
            throw refusal(read, "it belongs to " + userName(read.owner) + ", and the record '" +
                                    printable(recordOf(found).string()) + "' of its commit to " +
                                    userName(found.owner));
        folder = std::move(read);
    }

    // The mark commits the set only as the writer of the records made it.
    struct stat status {};
    m_committed = false;
    if (lstat(markPath().c_str(), &status) == 0) {
        if (const auto why = whyMarkDoesNotCount(status))
            throw refusal(found, "its mark '" + printable(markPath().string()) + "': " + *why);
        m_committed = true;
    }

    // The records are placed from the first folder on, and removed the other way: a folder before one that holds a
    // record holds one too, or is not the folder that the commit wrote, as an empty mount point where its disk was.
    const auto confirmed = [&](size_t i) { return m_folders[i].recorded || (i == 0 && m_committed); };
    size_t last = m_folders.size();
    while (last > 0 && !confirmed(last - 1))
        --last;
    for (size_t i = 0; i + 1 < last; ++i)
        if (!confirmed(i))
            throw FileError(m_folders[i].path, notReached(m_folders[i].path),
                            "the record '" + printable(recordOf(found).string()) +
                                "' names it, but it holds no record of that run, as the folder that the run wrote "
                                "would: it may be another folder, or its disk not mounted; nothing was changed");
    if (locksKept)
        return;
    for (const Folder& folder : m_folders)
        if (folder.recorded)
            if (const auto why = whyMayLive(folder.record.run))
                throw refusalOfLive(folder, *why);
}

fs::path CommitJournal::markPath() const {
    return m_folders.front().path / m_folders[m_found].record.mark;
}

bool CommitJournal::committed() const {
    return m_committed;
}

void CommitJournal::writeRecords(TemporaryNames& names, RemovalList& removals) {
    m_removals = &removals;
    for (Folder& folder : m_folders) {
        const std::string bytes = folder.record.encode();
        if (bytes.size() > LONGEST_RECORD)
            throw unwritten(folder, EFBIG);
        folder.fd = createTemporary(folder.path, m_names.record, longestName(folder.path), names, 0644, removals,
                                    folder.temporary);
        int error = folder.fd < 0 ? errno : 0;
        // Whoever may take the folder's lock may read it, to put back what it tells, whatever the mask of this run.
        if (error == 0 && fchmod(folder.fd, 0644) != 0)
            error = errno;
        if (error == 0)
            error = writeWhole(folder.fd, bytes.data(), bytes.size());
        if (error != 0)
            throw unwritten(folder, error);
        startWriteBack(folder.fd);
    }
}

void CommitJournal::syncRecords(SyncBatch& batch) {
    for (Folder& folder : m_folders) {
        int error = batch.addFile(folder.fd, folder.path);
        if (::close(std::exchange(folder.fd, -1)) != 0 && error == 0)
            error = errno;
        if (error != 0)
            throw unwritten(folder, error);
    }
}

void CommitJournal::placeRecords() {
    // No record stands here: the holder of the lock has put back or completed any before. Each record lasts before the
    // next one and before the renames that it undoes, through the order that the file system keeps or a sync, so that
    // the records that a power cut leaves are always those of the first folders.
    const auto fail = [&](const fs::path& at, int error) {
        for (auto placed = m_folders.rbegin(); placed != m_folders.rend(); ++placed)
            if (placed->recorded && unlink(recordOf(*placed).c_str()) == 0)
                placed->recorded = false;
        const auto named = std::ranges::find(m_folders, at, &Folder::path);
        return unwritten(named == m_folders.end() ? m_folders.front() : *named, error);
    };
    NameOrder order;
    for (Folder& folder : m_folders) {
        if (const auto failure = order.before(folder.path))
            throw fail(failure->folder, failure->error);
        if (const int error = renameNoReplace(folder.temporary, recordOf(folder)); error != 0)
            throw fail(folder.path, error);
        m_removals->removeFile(folder.temporary.string());
        folder.temporary.clear();
        folder.recorded = true;
        folder.owner = geteuid();
    }
    if (const auto failure = order.settle())
        throw fail(failure->folder, failure->error);
}

void CommitJournal::markCommitted() {
    const Folder& first = m_folders.front();
    const fs::path mark = markPath();
    const auto fail = [&](int error) {
        return FileError(mark, "the files of the run cannot be made to last",
                         '\'' + printable(mark.string()) + "': " + systemReason(error));
    };
    const int fd = ::open(mark.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        throw fail(errno);
    int error = ::close(fd) != 0 ? errno : 0;
    if (error == 0)
        error = syncFolder(first.path);
    if (error == 0)
        return;
    // Not known to last: it goes again, for good, before anything is given back.
    if (unlink(mark.c_str()) != 0 || syncFolder(first.path) != 0)
        m_undecided = true;
    throw fail(error);
}

std::string CommitJournal::undo() {
    // Decided for every folder before the first file moves.
    std::vector<Act> acts;
    for (const Folder& folder : m_folders) {
        if (!folder.recorded)
            continue;
        // The last first, as the commit would have given them back.
        for (auto step = folder.record.steps.rbegin(); step != folder.record.steps.rend(); ++step) {
            const fs::path place = folder.path / step->place;
            const Holds placed = whatHolds(place, *step);
            const fs::path holders[] = {folder.path / step->temporary, folder.path / step->aside};
            const Holds held[] = {whatHolds(holders[0], *step), whatHolds(holders[1], *step)};
            // Where the place holds the earlier content, a name that holds the same bytes is no longer needed.
            const fs::path* earlier = placed.earlier    ? nullptr
                                      : held[0].earlier ? &holders[0]
                                      : held[1].earlier ? &holders[1]
                                                        : nullptr;
            if (step->replaces && !placed.earlier && !earlier) {
                // Only the run's own content would be left without what it replaced, and a name of the run's that
                // holds a file it cannot tell may hold the earlier content: both stay, with the record that names
                // them. Otherwise somebody else removed the earlier content, or put something in its place, before it
                // moved: that stays as it is.
                if (placed.written)
                    throw refusal(folder, "'" + printable(place.string()) +
                                              "' cannot be given back its earlier content, which no file holds any "
                                              "longer");
                for (size_t i = 0; i < 2; ++i)
                    if (held[i].other())
                        throw refusal(folder,
                                      "'" + printable(holders[i].string()) +
                                          "' holds a file that is neither the earlier nor the new content of '" +
                                          printable(place.string()) + "', and may be the only copy of one");
            } else if (step->replaces && !placed.earlier) {
                // Neither run wrote what stands there now: whoever did keeps it, and the earlier content waits.
                if (placed.other())
                    throw refusal(folder,
                                  "'" + printable(place.string()) +
                                      "' was changed since, so its earlier content is kept in '" +
                                      printable(earlier->string()) + "'",
                                  ", and nothing was changed");
                acts.push_back({Act::Kind::GIVE_BACK, *earlier, place, placed.written});
            } else if (!step->replaces && placed.written) {
                acts.push_back({Act::Kind::REMOVE_NEW, place, {}});
            }
            for (size_t i = 0; i < 2; ++i)
                if (held[i].written && &holders[i] != earlier)
                    acts.push_back({Act::Kind::REMOVE_HOLDER, holders[i], {}});
        }
    }

    std::string notGivenBack;
    for (const Act& act : acts) {
        switch (act.kind) {
        case Act::Kind::GIVE_BACK:
            if (const int error = act.replacing ? (rename(act.from.c_str(), act.to.c_str()) == 0 ? 0 : errno)
                                                : renameNoReplace(act.from, act.to);
                error != 0)
                notGivenBack += ", and '" + printable(act.to.string()) +
                                "' could not be given back its earlier content (" + systemReason(error) +
                                "), which is kept in '" + printable(act.from.string()) +
                                "' for the next run to put back";
            break;
        case Act::Kind::REMOVE_NEW:
            if (unlink(act.from.c_str()) != 0 && errno != ENOENT)
                notGivenBack += ", and '" + printable(act.from.string()) +
                                "', which the run made, cannot be removed (" + systemReason(errno) + ")";
            break;
        case Act::Kind::REMOVE_HOLDER: (void)unlink(act.from.c_str()); break;
        }
    }
    // What was put back lasts before the records that tell how go.
    for (const Folder& folder : m_folders)
        if (folder.recorded && notGivenBack.empty())
            if (const int error = syncFolder(folder.path); error != 0)
                notGivenBack += ", and the earlier files of '" + printable(folder.path.string()) +
                                "' cannot be made to last (" + systemReason(error) + ")";
    if (!notGivenBack.empty())
        return notGivenBack;
    // Once every earlier file is back, a record that outlasts its removal finds nothing to do. The first folder's goes
    // last, and each removal lasts before the next, as in a completion: a folder that holds a record has one before it
    // that holds one too. One that cannot be made to last leaves the rest for the next run.
    NameOrder order;
    for (auto folder = m_folders.rbegin(); folder != m_folders.rend(); ++folder) {
        if (!folder->recorded)
            continue;
        if (order.before(folder->path) || unlink(recordOf(*folder).c_str()) != 0)
            break;
        folder->recorded = false;
    }
    return {};
}

void CommitJournal::complete() {
    const fs::path mark = markPath();
    // A name that holds anything else is somebody else's.
    for (const Folder& folder : m_folders)
        if (folder.recorded)
            for (const CommitStep& step : folder.record.steps)
                for (const std::string* holder : {&step.temporary, &step.aside}) {
                    const fs::path path = folder.path / *holder;
                    if (const Holds held = whatHolds(path, step); held.written || held.earlier)
                        (void)unlink(path.c_str());
                }

    const auto fail = [&](const fs::path& path, int error) {
        return FileError(path, "cannot remove the record '" + printable(path.string()) + "' of a commit",
                         systemReason(error));
    };
    const auto unsynced = [&](const NameOrder::Failure& failure) {
        return FileError(failure.folder,
                         "cannot make the removal of the record in '" + printable(failure.folder.string()) + "' last",
                         systemReason(failure.error));
    };
    // The first folder's record and the mark go last, and each removal lasts before the next, through the order that
    // the file system keeps or a sync: what a power cut leaves of them is the records of the first folders, and the
    // mark.
    NameOrder order;
    for (auto folder = m_folders.rbegin(); folder != m_folders.rend(); ++folder) {
        if (!folder->recorded)
            continue;
        if (const auto failure = order.before(folder->path))
            throw unsynced(*failure);
        const fs::path record = recordOf(*folder);
        if (unlink(record.c_str()) != 0 && errno != ENOENT)
            throw fail(record, errno);
        folder->recorded = false;
    }
    if (const auto failure = order.before(m_folders.front().path))
        throw unsynced(*failure);
    if (unlink(mark.c_str()) != 0 && errno != ENOENT)
        throw fail(mark, errno);
}

} // namespace tsvl::utils
