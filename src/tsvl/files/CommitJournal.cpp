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

/// What a name of a step holds now.
enum class Holds {
    NOTHING,
    /// The content that the commit wrote.
    WRITTEN,
    /// The content that stood in the place when the commit began.
    EARLIER,
    /// Anything else: a file that somebody changed or put there since.
    OTHER,
};

/// Whether what `holds` says is content that the commit moved: the new or the earlier one.
bool holdsTheCommits(Holds holds) {
    return holds == Holds::WRITTEN || holds == Holds::EARLIER;
}

bool hasSizeAndTime(const struct stat& status, const ContentIdentity& identity) {
    ContentIdentity seen = sizeAndTimeOf(status);
    seen.checksum = identity.checksum;
    return S_ISREG(status.st_mode) && seen == identity;
}

/// Whether the bytes of `path` are those that `identity` sums. One that the user may not read, as another user's file
/// can be for a colleague who recovers it, is taken at its size and time.
bool hasChecksum(const fs::path& path, const struct stat& status, const ContentIdentity& identity) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno == EACCES;
    struct stat opened {};
    const bool same = fstat(fd, &opened) == 0 && isSameInode(opened, status);
    const bool matches = same && checksumOfFile(fd, identity.size) == identity.checksum;
    ::close(fd);
    return matches;
}

Holds whatHolds(const fs::path& path, const CommitStep& step) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0)
        return errno == ENOENT ? Holds::NOTHING : Holds::OTHER;
    if (hasSizeAndTime(status, step.written) && hasChecksum(path, status, step.written))
        return Holds::WRITTEN;
    if (step.replaces && hasSizeAndTime(status, step.earlier))
        return Holds::EARLIER;
    return Holds::OTHER;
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

std::string cannotPutBack(const fs::path& folder) {
    return "cannot put back the earlier files of '" + printable(folder.string()) +
           "' that an interrupted run had begun to replace";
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
      m_undecided(other.m_undecided) {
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

FileError CommitJournal::refusal(const Folder& folder, const std::string& reason) const {
    return FileError(recordOf(folder), cannotPutBack(folder.path),
                     "its record '" + printable(recordOf(folder).string()) + "': " + reason);
}

void CommitJournal::check(const Folder& folder, const RecordFile& file) const {
    // Anyone who may write a folder that is not sticky may remove or rename any file in it anyway; in a sticky one, a
    // record moves files only as its writer could have.
    if (file.owner != geteuid() && file.owner != file.folder.st_uid && (file.folder.st_mode & S_ISVTX) != 0)
        throw refusal(folder, "it belongs to " + userName(file.owner) +
                                  ", whose record is not obeyed in a folder where only the owner of a file may move "
                                  "it, so nothing was changed");
    const TemporaryNames& temporaries = *m_names.temporaries;
    const CommitRecord& record = folder.record;
    const auto refuseName = [&](const std::string& name) {
        return refusal(folder, "it names a file that no run writes, '" + printable(name) + "', so nothing was changed");
    };
    for (const CommitStep& step : record.steps) {
        if (!isPlainName(step.place) || temporaries.matches(step.place) || step.place == m_names.record ||
            step.place == m_names.lock)
            throw refuseName(step.place);
        for (const std::string* holder : {&step.temporary, &step.aside})
            if (!isPlainName(*holder) || !temporaries.matches(*holder))
                throw refuseName(*holder);
    }
    if (!isPlainName(record.mark) || !temporaries.matches(record.mark))
        throw refuseName(record.mark);
    for (const std::string& relative : record.folders)
        if (relative.empty() || relative.find('\0') != std::string::npos)
            throw refusal(folder, "it is cut short or damaged, so nothing was changed");
}

bool CommitJournal::readInto(Folder& folder) const {
    RecordFile file;
    try {
        file = readRecordFile(recordOf(folder));
        if (!file.exists)
            return false;
        folder.record = CommitRecord::decode(file.bytes);
    } catch (const std::runtime_error& error) {
        throw refusal(folder, std::string(error.what()) + ", so nothing was changed");
    }
    folder.recorded = true;
    folder.owner = file.owner;
    check(folder, file);
    return true;
}

std::optional<CommitJournal> CommitJournal::find(JournalNames names, const fs::path& folder) {
    CommitJournal journal(std::move(names), {}, {}, {});
    Folder found;
    found.path = folder;
    if (!journal.readInto(found))
        return std::nullopt;
    // Its own folder is in its list once.
    std::optional<size_t> own;
    for (const std::string& relative : found.record.folders) {
        Folder each;
        each.path = resolve(folder, relative);
        if (each.path == folder) {
            if (own)
                throw journal.refusal(found, "it is cut short or damaged, so nothing was changed");
            own = journal.m_folders.size();
        }
        journal.m_folders.push_back(std::move(each));
    }
    if (!own)
        throw journal.refusal(found, "it is cut short or damaged, so nothing was changed");
    journal.m_folders[*own] = std::move(found);
    return journal;
}

std::vector<fs::path> CommitJournal::folders() const {
    std::vector<fs::path> paths;
    for (const Folder& folder : m_folders)
        paths.push_back(folder.path);
    return paths;
}

void CommitJournal::readOthers(bool locksKept) {
    const auto first = std::ranges::find_if(m_folders, [](const Folder& folder) { return folder.recorded; });
    const std::vector<fs::path> paths = folders();
    for (Folder& folder : m_folders) {
        if (&folder == &*first)
            continue;
        if (!readInto(folder))
            continue;
        std::vector<fs::path> listed;
        for (const std::string& relative : folder.record.folders)
            listed.push_back(resolve(folder.path, relative));
        if (folder.record.mark != first->record.mark || listed != paths)
            throw refusal(folder, "it is of another commit than the record '" + printable(recordOf(*first).string()) +
                                      "', so nothing was changed");
    }
    if (locksKept)
        return;
    for (const Folder& folder : m_folders)
        if (folder.recorded)
            if (const auto why = whyMayLive(folder.record.run))
                throw refusal(folder, "it was written by " + *why + ", so nothing was changed");
}

fs::path CommitJournal::markPath() const {
    // Every record that stands names the same mark: `readOthers` checked that.
    const auto recorded = std::ranges::find_if(m_folders, [](const Folder& folder) { return folder.recorded; });
    const Folder& named = recorded == m_folders.end() ? m_folders.front() : *recorded;
    return m_folders.front().path / named.record.mark;
}

bool CommitJournal::committed() const {
    struct stat status {};
    if (m_folders.empty() || lstat(markPath().c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    // Only the writer of the records can have made it.
    return std::ranges::any_of(m_folders,
                               [&](const Folder& folder) { return folder.recorded && folder.owner == status.st_uid; });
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
        int error = batch.addFile(folder.fd);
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
        for (Folder& placed : m_folders)
            if (placed.recorded && unlink(recordOf(placed).c_str()) == 0)
                placed.recorded = false;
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
            const fs::path* earlier = held[0] == Holds::EARLIER   ? &holders[0]
                                      : held[1] == Holds::EARLIER ? &holders[1]
                                                                  : nullptr;
            if (step->replaces && placed != Holds::EARLIER && !earlier) {
                // Somebody else removed the earlier content, or put something in its place, before it moved: that
                // stays as it is. Only the run's own content would be left without what it replaced.
                if (placed == Holds::WRITTEN)
                    throw refusal(folder, "'" + printable(place.string()) +
                                              "' cannot be given back its earlier content, which no file holds any "
                                              "longer, so nothing was changed");
            } else if (step->replaces && placed != Holds::EARLIER) {
                // Neither run wrote what stands there now: whoever did keeps it, and the earlier content waits.
                if (placed == Holds::OTHER)
                    throw refusal(folder, "'" + printable(place.string()) +
                                              "' was changed since, so its earlier content is kept in '" +
                                              printable(earlier->string()) + "', and nothing was changed");
                acts.push_back({Act::Kind::GIVE_BACK, *earlier, place, placed == Holds::WRITTEN});
            } else if (!step->replaces && placed == Holds::WRITTEN) {
                acts.push_back({Act::Kind::REMOVE_NEW, place, {}});
            }
            for (size_t i = 0; i < 2; ++i)
                if (held[i] == Holds::WRITTEN)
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
    // Once every earlier file is back, a record that outlasts its removal finds nothing to do.
    for (Folder& folder : m_folders)
        if (folder.recorded && unlink(recordOf(folder).c_str()) == 0)
            folder.recorded = false;
    return {};
}

void CommitJournal::complete() {
    const fs::path mark = markPath();
    // A name that holds anything else is somebody else's.
    for (const Folder& folder : m_folders)
        if (folder.recorded)
            for (const CommitStep& step : folder.record.steps)
                for (const std::string* holder : {&step.temporary, &step.aside})
                    if (const fs::path path = folder.path / *holder; holdsTheCommits(whatHolds(path, step)))
                        (void)unlink(path.c_str());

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
