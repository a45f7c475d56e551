// When the records of a commit that a run finds are obeyed
//
// A run that finds a record puts back or completes its commit only where each of these holds, taken in this order by
// `readOthers`, whose caller holds the lock of every folder of the set. Where one does not, the run refuses the set
// and changes nothing, naming the record or the folder and what to do; what 4 tells of a folder is no refusal.
//
//  1. The records match (`isOfThisCommit`). Every record of the commit names the same mark, the same folders and the
//     same disks. A folder holds one record: one that names another mark and other folders is of another commit
//     (`isOfAnotherCommit`), and the folder holds nothing of this one; one between the two is refused: of two
//     commits of one set, the later would have dealt with the earlier first.
//  2. The records and the mark are as their writer left them (`whyNotAsItsWriterLeftIt`, for a record through
//     `check`, for the mark through `whyMarkDoesNotCount`). Each record is read as `find` reads one: a regular file of
//     a bounded size, of whole form, whose names are plain names in its folder, each named once. Each, and the mark,
//     is a regular file of an owner who could have moved the files of its folder (`mayActIn`), with one name, that
//     its owner alone may write (where a new file's mode does not hold, the running user's own counts whatever its
//     write bits). Every record and the mark have the owner of the record found (`hasItsOwner`).
//  3. The mark says whether the set is committed. One that stands but does not count as 2 tells is refused. Without
//     it, a set whose completion had begun is committed all the same (`completionBegun`): the first folder holds its
//     record, every place its new content, and an earlier content that one replaced is gone, as where a check of the
//     disk cleared the name of a mark whose file never reached it.
//  4. A folder whose part is gone for good holds nothing of the set, wherever it stands in the order (`isGone`): one
//     that was removed from the disk of the folder above it, which stands, and one on a tmpfs mounted anew. The other
//     folders are put back or completed without it.
//  5. The records are in their order (`holdsItsPart`). They are placed from the first folder on and removed the
//     other way: a folder before the last one that holds a record (or, the first, the mark) holds one too, unless
//     its part is gone.
//  6. The disks tell of no folder that is away (`onRecordedDisks`, `whyNotOnItsDisk`). Where the set is on more than
//     one disk and the folders that hold a part are on the disks that the records name (a copy of the set keeps no
//     identity of a disk, nor the inode of a folder, and tells nothing by them), the first folder after the last
//     record that is not gone, and whose disk names itself (`namesItself`), is on that disk still, not an empty mount
//     point nor another disk in its place, and, where a disk is mounted there, is the folder of it that the run wrote.
//     One that is holds no record, and so none after it does.
//  7. No run that wrote a record may still be under way (`whyMayLive`), where the folders keep no locks.
//  8. The files agree with the records. Where the first folder is gone, with the mark, the set is committed where
//     every place of a folder that holds a record holds its new content (`everyPlaceHoldsNew`): before the mark that
//     is so only once the last rename is done, and from it on always. And where a folder after the last record is not
//     gone, the files of the folders that hold one tell that it never held one, or had it removed: without the mark,
//     no file was renamed into its place, as a run renames only once every folder holds its record, and an undo gives
//     every earlier file back before the first record goes (`anyFileRenamed`); with it, no name beside a file holds
//     its earlier or its new content, as a completion removes those in every folder before the first record goes
//     (`anyHolderLeft`).

#include "tsvl/files/CommitJournal.h"

#include "tsvl/files/DescriptorBuffer.h"
#include "tsvl/files/FilePlaces.h"
#include "tsvl/files/FileSystems.h"
#include "tsvl/files/FoundRecords.h"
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

/// How surely a file seen is a content that a record gives, from the weakest tie to the strongest.
enum class Likeness {
    NONE,
    /// Its size and the second of its time: a copy, as tar makes it or onto a disk of whole seconds, cut the rest.
    WHOLE_SECONDS,
    /// Its size and time, to the nanosecond, where either does not know the bytes.
    TIME,
    BYTES,
};

/// How surely `seen` is the content `identity`: by its bytes where both know them, else at its size and time.
Likeness likenessOf(const ContentIdentity& seen, const ContentIdentity& identity) {
    if (seen.size != identity.size)
        return Likeness::NONE;
    if (seen.checksum != 0 && identity.checksum != 0)
        return seen.checksum == identity.checksum ? Likeness::BYTES : Likeness::NONE;
    if (seen.seconds != identity.seconds)
        return Likeness::NONE;
    if (seen.nanoseconds == identity.nanoseconds)
        return Likeness::TIME;
    return seen.nanoseconds == 0 ? Likeness::WHOLE_SECONDS : Likeness::NONE;
}

/// One step of an undo or a completion, decided before the first is taken.
struct Act {
    enum class Kind { GIVE_BACK, REMOVE_NEW, REMOVE_HOLDER, KEEP } kind;
    fs::path from;
    /// Where it goes; for a holder that is kept, the place whose earlier content it may hold.
    fs::path to;
    /// Whether it replaces what the commit wrote there.
    bool replacing = false;
    /// Of a holder that is kept: whether it holds a file that is neither of the step's contents, rather than one that
    /// may be the earlier.
    bool other = false;
};

/// That `path`, the `what` of a commit, cannot be removed, for `error`.
FileError unremoved(std::string_view what, const fs::path& path, int error) {
    return FileError(path, "cannot remove the " + std::string(what) + " '" + printable(path.string()) + "' of a commit",
                     systemReason(error));
}

/// That what `what` names in the folder of `failure`, as "the completion in", cannot be made to last.
FileError unlasting(std::string_view what, const NameOrder::Failure& failure) {
    return FileError(failure.folder,
                     "cannot make " + std::string(what) + " '" + printable(failure.folder.string()) + "' last",
                     systemReason(failure.error));
}

/// Where an undo keeps `holder`, a name of a commit's. Once no record names it, that is a stale temporary that a
/// clean-up removes: what may hold the only copy of an earlier content takes a name of its own before the records go.
fs::path keptAs(const fs::path& holder) {
    return holder.parent_path() / TemporaryNames::keptName(holder.filename().string());
}

/// Whether an undo or a completion of the commit kept `holder`.
bool wasKept(const fs::path& holder) {
    struct stat status {};
    return lstat(keptAs(holder).c_str(), &status) == 0;
}

/// Gives `holder` the name that it is kept under, replacing nothing. Returns 0 or the error. A name there that is the
/// same file is what a rename through a link left where it ended between the two: only the holder's name goes then.
int keep(const fs::path& holder) {
    const fs::path kept = keptAs(holder);
    const int error = renameNoReplace(holder, kept);
    struct stat named {};
    struct stat own {};
    if (error == EEXIST && lstat(holder.c_str(), &own) == 0 && lstat(kept.c_str(), &named) == 0 &&
        isSameInode(own, named))
        return unlink(holder.c_str()) == 0 ? 0 : errno;
    return error;
}

/// What a holder that is kept, beside `place`, holds, as the messages of its keeping say it: "may hold the earlier
/// content of 'place'", or, with `other`, that it holds another.
std::string whatKeptHolds(const fs::path& place, bool other) {
    return (other ? "holds a file that is neither the earlier nor the new content of '"
                  : "may hold the earlier content of '") +
           printable(place.string()) + "'";
}

} // namespace

CommitJournal::Holds CommitJournal::whatHolds(const fs::path& path, const CommitStep& step) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0)
        return errno == ENOENT ? Holds{.nothing = true} : Holds{.error = errno};
    const auto size = uint64_t(status.st_size);
    if (!S_ISREG(status.st_mode) || (size != step.written.size && (!step.replaces || size != step.earlier.size)))
        return {};
    const ContentIdentity seen = contentOf(path, status);
    const Likeness written = likenessOf(seen, step.written);
    const Likeness earlier = step.replaces ? likenessOf(seen, step.earlier) : Likeness::NONE;
    Holds holds{.written = written != Likeness::NONE, .earlier = earlier != Likeness::NONE};
    // Where the two contents are the same bytes, a name that holds them holds both. Else the surer likeness tells
    // which it holds; where both are as sure, it holds one or the other, and nothing tells which.
    const bool sameBytes = step.written.checksum != 0 && step.written.checksum == step.earlier.checksum;
    if (holds.written && holds.earlier && !sameBytes) {
        holds.written = written > earlier;
        holds.earlier = earlier > written;
        holds.either = holds.unsure = written == earlier;
    }
    // Of the earlier content's size, where neither its bytes nor its time tell that it is not that content: a copy may
    // have kept no time, and this user may not read it, or the run could not.
    if (step.replaces && !holds.written && !holds.earlier && size == step.earlier.size &&
        (seen.checksum == 0 || step.earlier.checksum == 0))
        holds.unsure = true;
    return holds;
}

bool CommitJournal::keptAsAnother(const fs::path& holder, const CommitStep& step) {
    const Holds kept = whatHolds(keptAs(holder), step);
    return kept.other() && kept.error == 0;
}

void CommitJournal::tellKept(const fs::path& kept, const fs::path& place, bool other) {
    std::string& told = other ? m_keptOther : m_kept;
    told += told.empty() ? "" : "; ";
    told += "'" + printable(kept.string()) + "' is kept, as it " + whatKeptHolds(place, other) +
            (other ? "" : ", which neither its bytes nor its time tell");
}

const std::vector<CommitJournal::StepHolds>& CommitJournal::holdsOf(const Folder& folder) {
    if (!folder.holds) {
        folder.holds.emplace();
        for (const CommitStep& step : folder.record.steps)
            folder.holds->push_back(
                {whatHolds(folder.path / step.place, step),
                 {whatHolds(folder.path / step.temporary, step), whatHolds(folder.path / step.aside, step)}});
    }
    return *folder.holds;
}

std::string notReached(const fs::path& folder) {
    return "cannot put back or keep the files of an interrupted run, one of whose folders is '" +
           printable(folder.string()) + "'";
}

std::string cannotPutBack(const fs::path& folder) {
    return "cannot put back the earlier files of '" + printable(folder.string()) +
           "' that an interrupted run had begun to replace";
}

std::string unlastingFiles() {
    return "the files of the run cannot be made to last";
}

std::string runUnderWayIn(const fs::path& folder) {
    return "cannot write into '" + printable(folder.string()) +
           "' while a run that may still be under way puts its files there";
}

CommitJournal::CommitJournal(JournalNames names, const std::vector<fs::path>& folders,
                             std::vector<std::vector<CommitStep>> steps, std::string mark, RemovalList& removals)
    : m_names(std::move(names)), m_unplaced(folders.size()), m_removals(&removals), m_state(CommitState::WRITTEN) {
    // Where the folders are on more than one disk, one may be away while the others are not: each record names the disk
    // of each, by which a run tells an empty mount point, or another disk mounted there, from that folder.
    std::vector<DiskIdentity> disks;
    struct stat first {};
    struct stat each {};
    if (stat(folders.front().c_str(), &first) == 0 && std::ranges::any_of(folders, [&](const fs::path& folder) {
            return stat(folder.c_str(), &each) == 0 && each.st_dev != first.st_dev;
        }))
        for (const fs::path& folder : folders)
            disks.push_back(diskOf(folder).value_or(DiskIdentity{}));
    for (size_t i = 0; i < folders.size(); ++i) {
        Folder folder;
        folder.path = folders[i];
        folder.record.run = currentRun();
        for (const fs::path& other : folders)
            folder.record.folders.push_back(other.lexically_relative(folders[i]).string());
        folder.record.disks = disks;
        folder.record.mark = mark;
        folder.record.steps = std::move(steps[i]);
        m_folders.push_back(std::move(folder));
    }
}

CommitJournal::CommitJournal(JournalNames names) : m_names(std::move(names)) {}

CommitJournal::CommitJournal(CommitJournal&& other) noexcept
    : m_names(std::move(other.m_names)), m_folders(std::move(other.m_folders)), m_unplaced(std::move(other.m_unplaced)),
      m_removals(other.m_removals), m_found(other.m_found), m_state(other.m_state), m_gone(std::move(other.m_gone)),
      m_givenBack(std::move(other.m_givenBack)), m_notGivenBackIn(std::move(other.m_notGivenBackIn)),
      m_leftOver(std::move(other.m_leftOver)), m_kept(std::move(other.m_kept)),
      m_keptOther(std::move(other.m_keptOther)) {
    other.m_folders.clear();
    other.m_unplaced.clear();
}

CommitJournal::~CommitJournal() {
    for (Unplaced& record : m_unplaced) {
        if (record.fd >= 0)
            ::close(record.fd);
        if (!record.temporary.empty())
            removeListed(record.temporary.string(), m_removals);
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

std::optional<std::string> CommitJournal::whyNotAsItsWriterLeftIt(const fs::path& folder, const struct stat* around,
                                                                  const struct stat& status, bool locked,
                                                                  const Folder* records) const {
    const std::string owner = userName(status.st_uid);
    if (!S_ISREG(status.st_mode))
        return std::string("it is not a regular file, which every ") + (records ? "mark" : "record") + " is";
    // In a sticky folder a record or a mark moves files only as its writer could have; a mark counts only as the
    // writer of the records made it.
    const auto otherOwner = [&] {
        return "it belongs to " + owner + ", and the record '" + printable(recordOf(*records).string()) + "' to " +
               userName(records->owner);
    };
    if (!around || !mayActIn(status.st_uid, *around))
        return records ? otherOwner()
                       : "it belongs to " + owner +
                             ", whose record is not obeyed in a folder where only the owner of a file may move it";
    // Where a new file's mode does not hold, write bits tell nothing, and whoever may write there may write the outputs
    // themselves: a record of the running user gives them nothing more. Another user's is still nobody's to obey.
    if (auto why = whyNotAsMade(status)) {
        if (!locked || !m_names.modes || whyNotAsMade(status, /*writeBitsTell=*/false) || m_names.modes->holdIn(folder))
            return why;
        if (status.st_uid != geteuid())
            return "it belongs to " + owner +
                   ", on a disk that keeps no modes of its own, where anyone may have written it: only a run of that "
                   "user takes it there";
    }
    if (records && status.st_uid != records->owner)
        return otherOwner();
    return std::nullopt;
}

void CommitJournal::check(const Folder& folder, const RecordFile& file, bool locked) const {
    if (const auto why = whyNotAsItsWriterLeftIt(folder.path, &file.folder, file.status, locked))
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

bool CommitJournal::readInto(Folder& folder, bool locked) const {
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
    check(folder, file, locked);
    return true;
}

std::vector<fs::path> CommitJournal::listedBy(const Folder& folder) {
    std::vector<fs::path> listed;
    for (const std::string& relative : folder.record.folders)
        listed.push_back(resolve(folder.path, relative));
    return listed;
}

std::optional<CommitJournal> CommitJournal::find(JournalNames names, const fs::path& folder) {
    CommitJournal journal(std::move(names));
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

std::optional<std::string> CommitJournal::whyMarkDoesNotCount(const struct stat& status, bool locked) const {
    const fs::path& first = m_folders.front().path;
    struct stat folder {};
    return whyNotAsItsWriterLeftIt(first, stat(first.c_str(), &folder) == 0 ? &folder : nullptr, status, locked,
                                   &m_folders[m_found]);
}

bool CommitJournal::mayHoldPartIn(const fs::path& folder) const {
    const auto at = std::ranges::find_if(m_folders, [&](const Folder& each) { return each.path == folder; });
    if (at == m_folders.end())
        return false;
    if (at->recorded)
        return true;
    struct stat status {};
    if (lstat(folder.c_str(), &status) != 0)
        return errno != ENOENT;
    if (!S_ISDIR(status.st_mode))
        return true;
    if (at == m_folders.begin() && lstat(markPath().c_str(), &status) == 0 &&
        !whyMarkDoesNotCount(status, /*locked=*/false))
        return true;
    Folder read;
    read.path = folder;
    try {
        return readInto(read, /*locked=*/false) && read.owner == m_folders[m_found].owner &&
               read.record.mark == m_folders[m_found].record.mark;
    } catch (const FileError&) {
        // Only a lock tells what a record that cannot be read now is.
        return true;
    }
}

namespace {

/// The nearest folder at or above `folder` that stands and that `made` does not tell of, and its status; nothing where
/// one on the way cannot be looked at.
std::optional<std::pair<fs::path, struct stat>> standingAbove(fs::path folder,
                                                              const std::function<bool(const fs::path&)>& made) {
    for (struct stat status{};; folder = folder.parent_path()) {
        if (lstat(folder.c_str(), &status) == 0 && !(made && made(folder)))
            return S_ISDIR(status.st_mode) ? std::optional(std::pair(folder, status)) : std::nullopt;
        if ((errno != ENOENT && !(made && made(folder))) || folder == folder.parent_path())
            return std::nullopt;
    }
}

} // namespace

bool CommitJournal::isGone(size_t i, const std::function<bool(const fs::path&)>& made) const {
    const fs::path& path = m_folders[i].path;
    const CommitRecord& record = m_folders[m_found].record;
    // Removed, and perhaps made again by the caller since: the folder above that stands is on the disk that the
    // folder was on. One that stood on a disk of its own may come back with it, as may one whose folder above is gone
    // too where that was on a disk of its own, as a removable disk's mount point goes.
    const auto above = standingAbove(path, made);
    // A tmpfs keeps nothing across a boot, nor once it is unmounted: one mounted anew there, or at the folder above
    // that stands, which the folder was on, has another identity. Where none is mounted there, it may be mounted
    // elsewhere still, and come back.
    if (!record.disks.empty() && record.disks[i].type == TMPFS) {
        if (record.run.boot != currentRun().boot)
            return true;
        if (const auto now = above ? diskOf(above->first) : std::nullopt;
            now && now->type == TMPFS && !now->sameDisk(record.disks[i]) && isMountRoot(above->first))
            return true;
    }
    if (!above || above->first == path)
        return false;
    if (!record.disks.empty()) {
        const DiskIdentity& disk = record.disks[i];
        const auto now = diskOf(above->first);
        bool where = true;
        for (size_t j = 0; where && j < m_folders.size(); ++j)
            if (m_folders[j].recorded)
                where = diskOf(m_folders[j].path) == record.disks[j];
        // A copy of the set keeps no disk's identity: then it is told as on one disk.
        if (where)
            return namesItself(disk) && now && now->sameDisk(disk);
    }
    // On one disk: that of the folders that hold a record of the set, now.
    bool onTheirDisk = false;
    for (const Folder& folder : m_folders) {
        struct stat status {};
        if (folder.recorded && (stat(folder.path.c_str(), &status) != 0 || status.st_dev != above->second.st_dev))
            return false;
        onTheirDisk = onTheirDisk || folder.recorded;
    }
    return onTheirDisk;
}

std::string CommitJournal::waysOn(size_t i) const {
    const fs::path& path = m_folders[i].path;
    const CommitRecord& record = m_folders[m_found].record;
    const std::string folder = "'" + printable(path.string()) + "'";
    std::string ways;
    std::error_code error;
    if (!record.disks.empty() && (!fs::is_directory(path, error) || isMountRoot(path) ||
                                  diskOf(path).value_or(DiskIdentity{}) != record.disks[i])) {
        const std::string kind = std::string(kindOf(record.disks[i].type).name);
        ways = "if the " + (kind.empty() ? std::string() : kind + " ") +
               "disk that the run wrote it on is not mounted there, mount it there again";
    } else {
        ways = "if the folder that the run wrote was moved, put it back in its place";
        // An empty folder made since tells nothing: once it is gone, its place is told as removed.
        bool empty = fs::is_directory(path, error);
        for (fs::directory_iterator entry(path, error), end; empty && !error && entry != end; entry.increment(error))
            empty = entry->path().filename() == m_names.lock;
        if (empty && !error)
            ways +=
                "; if its files are gone, remove the empty folder " + folder + ", and the next run goes on without it";
    }
    // The record's name is the tag's, as the temporaries' are.
    const std::string tag = m_names.record.substr(1, m_names.record.rfind('.') - 1);
    return ways + "; or, to give the set up, move the record '" + m_names.record +
           "' out of each of its other folders together with the temporaries beside it ('.NAME." + tag +
           "-*.tmp'), which hold the earlier files";
}

bool CommitJournal::isOfAnotherCommit(const Folder& read) const {
    const Folder& found = m_folders[m_found];
    return read.record.mark != found.record.mark && listedBy(read) != folders();
}

bool CommitJournal::isOfThisCommit(const Folder& read) const {
    const Folder& found = m_folders[m_found];
    return read.record.mark == found.record.mark && listedBy(read) == folders() &&
           read.record.disks == found.record.disks;
}

bool CommitJournal::hasItsOwner(const Folder& read) const {
    return read.owner == m_folders[m_found].owner;
}

bool CommitJournal::holdsItsPart(size_t i) const {
    return m_folders[i].recorded || (i == 0 && committed());
}

bool CommitJournal::onRecordedDisks() const {
    const std::vector<DiskIdentity>& disks = m_folders[m_found].record.disks;
    if (disks.empty())
        return false;
    for (size_t i = 0; i < m_folders.size(); ++i)
        if (holdsItsPart(i) && diskOf(m_folders[i].path) != disks[i])
            return false;
    return true;
}

std::optional<std::string> CommitJournal::whyNotOnItsDisk(size_t i) const {
    const DiskIdentity& disk = m_folders[m_found].record.disks[i];
    const std::optional<DiskIdentity> now = diskOf(m_folders[i].path);
    if (!now)
        return "and it is not there, or cannot be looked at";
    if (!now->sameDisk(disk))
        return "and it is not on the disk that the run wrote it on";
    if (now->inode != disk.inode && isMountRoot(m_folders[i].path))
        return "and another folder of its disk is mounted there";
    return std::nullopt;
}

bool CommitJournal::everyPlaceHoldsNew() const {
    return std::ranges::all_of(m_folders, [](const Folder& folder) {
        return !folder.recorded ||
               std::ranges::all_of(holdsOf(folder), [](const StepHolds& holds) { return holds.place.written; });
    });
}

bool CommitJournal::anyFileRenamed() const {
    // A file whose new bytes are its earlier ones shows no rename, and either way holds what it should.
    return anyStepWhere([](const StepHolds& holds) { return holds.place.written && !holds.place.earlier; });
}

bool CommitJournal::anyHolderLeft() const {
    return anyStepWhere([](const StepHolds& holds) {
        return std::ranges::any_of(holds.holders,
                                   [](const Holds& held) { return held.written || held.earlier || held.either; });
    });
}

FileError CommitJournal::unreached(size_t i, const std::string& why) const {
    const fs::path& path = m_folders[i].path;
    return FileError(path, notReached(path),
                     "the record '" + printable(recordOf(m_folders[m_found]).string()) +
                         "' names it, but it holds no record of that run, " + why +
                         ", so nothing was changed: " + waysOn(i));
}

void CommitJournal::readOthers(bool locksKept, const std::function<bool(const fs::path&)>& held,
                               const std::function<bool(const fs::path&)>& made) {
    const Folder& found = m_folders[m_found];
    // 1 and 2: the records of the other folders, read as `find` reads one.
    for (Folder& folder : m_folders) {
        if (&folder == &found || (held && !held(folder.path)))
            continue;
        Folder read;
        read.path = folder.path;
        if (!readInto(read) || isOfAnotherCommit(read))
            continue;
        if (!isOfThisCommit(read))
            throw refusal(read,
                          "it is of another commit than the record '" + printable(recordOf(found).string()) + "'");
        if (!hasItsOwner(read))
            throw refusal(read, "it belongs to " + userName(read.owner) + ", and the record '" +
                                    printable(recordOf(found).string()) + "' of its commit to " +
                                    userName(found.owner));
        folder = std::move(read);
    }

    // 3: the mark.
    struct stat status {};
    const bool marked = lstat(markPath().c_str(), &status) == 0;
    if (marked)
        if (const auto why = whyMarkDoesNotCount(status))
            throw refusal(found, "its mark '" + printable(markPath().string()) + "': " + *why);
    m_state = marked || completionBegun() ? CommitState::COMMITTED : CommitState::RECORDED;

    // 4: the folders whose part is gone for good.
    m_gone.clear();
    std::vector<bool> gone(m_folders.size());
    for (size_t i = 0; i < m_folders.size(); ++i)
        if (!holdsItsPart(i) && isGone(i, made)) {
            gone[i] = true;
            m_gone.push_back(m_folders[i].path);
        }

    // 5: the order of the records.
    size_t last = m_folders.size();
    while (last > 0 && !holdsItsPart(last - 1))
        --last;
    for (size_t i = 0; i + 1 < last; ++i)
        if (!holdsItsPart(i) && !gone[i])
            throw unreached(i, "as the folder that the run wrote would");

    // 6: the disks, as the first folder after the last record that is not gone, and whose disk names itself, tells.
    if (onRecordedDisks())
        for (size_t i = last; i < m_folders.size(); ++i)
            if (!gone[i] && namesItself(found.record.disks[i])) {
                if (const auto why = whyNotOnItsDisk(i))
                    throw unreached(i, *why);
                break;
            }

    // 7: the runs that wrote the records.
    if (!locksKept)
        for (const Folder& folder : m_folders)
            if (folder.recorded)
                if (const auto why = whyMayLive(folder.record.run))
                    throw refusalOfLive(folder, *why);

    // 8: what the places hold.
    if (gone.front())
        m_state = everyPlaceHoldsNew() ? CommitState::COMMITTED : CommitState::RECORDED;
    size_t next = last;
    while (next < m_folders.size() && gone[next])
        ++next;
    if (next < m_folders.size()) {
        if (!committed() && anyFileRenamed())
            throw unreached(next, "though its files were being renamed, which a run begins only once every folder "
                                  "holds one");
        if (committed() && anyHolderLeft())
            throw unreached(next, "though the names that hold the earlier content are still there, which a completion "
                                  "removes before the first record");
    }
}

bool CommitJournal::completionBegun() const {
    // A check of the disk after a power cut clears the name of a mark whose file never reached it, as where no journal
    // keeps the order, once the completion may have removed what held the earlier content. Where every place holds its
    // new content and an earlier content that it replaced is nowhere, the earlier set cannot come back: the new one is
    // whole, and kept. The first folder's record goes last, just before the mark: where it is not there, the mark may
    // only be away with its folder, as on a disk that is not mounted, which the checks of the order then tell.
    if (!m_folders.front().recorded)
        return false;
    const auto isNew = [](const StepHolds& holds) { return holds.place.written; };
    const auto earlierGone = [](const StepHolds& holds) {
        return !holds.place.earlier && holds.holders[0].nothing && holds.holders[1].nothing;
    };
    // A file of another content is kept by a completion as by an undo: only one that may be the earlier content tells.
    const auto kept = [](const Folder& folder, const CommitStep& step) {
        return std::ranges::any_of(
            std::array{folder.path / step.temporary, folder.path / step.aside},
            [&](const fs::path& holder) { return wasKept(holder) && !keptAsAnother(holder, step); });
    };
    bool gone = false;
    for (const Folder& folder : m_folders) {
        if (!folder.recorded)
            continue;
        const std::vector<StepHolds>& holds = holdsOf(folder);
        if (!std::ranges::all_of(holds, isNew))
            return false;
        for (size_t i = 0; i < holds.size(); ++i) {
            const CommitStep& step = folder.record.steps[i];
            // What may be its earlier content was kept by an undo, which a set whose completion had begun never has.
            if (step.replaces && kept(folder, step))
                return false;
            gone = gone || (step.replaces && earlierGone(holds[i]));
        }
    }
    return gone;
}

bool CommitJournal::anyStepWhere(const std::function<bool(const StepHolds&)>& holds) const {
    for (const Folder& folder : m_folders)
        if (folder.recorded && std::ranges::any_of(holdsOf(folder), holds))
            return true;
    return false;
}

fs::path CommitJournal::markPath() const {
    return m_folders.front().path / m_folders[m_found].record.mark;
}

void CommitJournal::writeRecords(TemporaryNames& names) {
    if (m_removals == nullptr)
        throw std::logic_error("the records of a commit found on disk are not written again");
    for (size_t i = 0; i < m_folders.size(); ++i) {
        const Folder& folder = m_folders[i];
        Unplaced& record = m_unplaced[i];
        const std::string bytes = folder.record.encode();
        if (bytes.size() > LONGEST_RECORD)
            throw unwritten(folder, EFBIG);
        record.fd = createTemporary(folder.path, m_names.record, longestName(folder.path), names, 0644, *m_removals,
                                    record.temporary);
        int error = record.fd < 0 ? errno : 0;
        // Whoever may take the folder's lock may read it, to put back what it tells, whatever the mask of this run.
        // Where a new file's mode does not hold, there is none to give it, and the change may be refused.
        if (error == 0 && fchmod(record.fd, 0644) != 0)
            error = errno;
        if ((error == ENOSYS || error == EPERM) && m_names.modes && !m_names.modes->holdIn(folder.path))
            error = 0;
        if (error == 0)
            error = writeWhole(record.fd, bytes.data(), bytes.size());
        if (error != 0)
            throw unwritten(folder, error);
        startWriteBack(record.fd);
    }
}

void CommitJournal::syncRecords(SyncBatch& batch) {
    for (size_t i = 0; i < m_unplaced.size(); ++i) {
        int error = batch.addFile(m_unplaced[i].fd, m_folders[i].path);
        if (::close(std::exchange(m_unplaced[i].fd, -1)) != 0 && error == 0)
            error = errno;
        if (error != 0)
            throw unwritten(m_folders[i], error);
    }
}

void CommitJournal::placeRecords() {
    // No record stands here: the holder of the lock has put back or completed any before. Each record lasts before the
    // next one and before the first rename on any disk, through the order that the file system keeps or a sync, so
    // that the records that a power cut leaves are always those of the first folders.
    const auto fail = [&](const fs::path& at, int error) {
        // The last first, each removal lasting before the next as the placing did: what a power cut, or a record that
        // cannot be removed, leaves is the records of the first folders, with no file moved, which the next run
        // removes.
        NameOrder removals;
        (void)removeRecords(removals, "the records in");
        const auto named = std::ranges::find(m_folders, at, &Folder::path);
        return unwritten(named == m_folders.end() ? m_folders.front() : *named, error);
    };
    NameOrder order;
    for (size_t i = 0; i < m_unplaced.size(); ++i) {
        Folder& folder = m_folders[i];
        fs::path& temporary = m_unplaced[i].temporary;
        if (const auto failure = order.before(folder.path))
            throw fail(failure->folder, failure->error);
        if (const int error = renameNoReplace(temporary, recordOf(folder)); error != 0)
            throw fail(folder.path, error);
        m_removals->removeFile(temporary.string());
        temporary.clear();
        folder.recorded = true;
        folder.owner = geteuid();
    }
    if (const auto failure = order.settle())
        throw fail(failure->folder, failure->error);
    m_state = CommitState::RECORDED;
}

void CommitJournal::markCommitted() {
    const Folder& first = m_folders.front();
    const fs::path mark = markPath();
    const auto fail = [&](int error) { return FileError(mark, unlastingFiles(), reasonAt(mark, error)); };
    const int fd = ::open(mark.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        throw fail(errno);
    // Its file lasts before its name, which the sync of its folder makes last.
    int error = syncMadeFile(fd);
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0)
        error = syncFolder(first.path);
    if (error == 0) {
        m_state = CommitState::COMMITTED;
        return;
    }
    // Not known to last: it goes again, for good, before anything is given back.
    if (unlink(mark.c_str()) != 0 || syncFolder(first.path) != 0)
        m_state = CommitState::UNDECIDED;
    throw fail(error);
}

std::string CommitJournal::undo() {
    m_leftOver.clear();
    // A commit's own undo gives back what it moved in every folder it can: a folder whose names cannot be looked at,
    // as on a disk that failed among the renames, keeps its files and, with every folder, its record for the next run,
    // while the others' files go back. What a run finds is decided as a whole, or not touched.
    const bool own = m_removals != nullptr;
    // Files of the commit may stand then: whatever its refusal leaves is as it is now.
    const std::string_view unchanged =
        own ? ", so every file stays as it is now, with every record" : ", so nothing was changed";
    const auto unreadable = [](const Folder& folder, const std::vector<StepHolds>& holds) {
        // A disk that failed may still show the names that it holds in memory, but opens nothing of them.
        const int fd = ::open(folder.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return errno;
        ::close(fd);
        for (const StepHolds& step : holds)
            for (const Holds* held : {&step.place, &step.holders[0], &step.holders[1]})
                if (held->error != 0)
                    return held->error;
        return 0;
    };
    std::vector<std::pair<const Folder*, int>> unreachable;
    m_kept.clear();
    m_keptOther.clear();
    // Decided for every folder before the first file moves.
    std::vector<Act> acts;
    for (const Folder& folder : m_folders) {
        if (!folder.recorded)
            continue;
        // The last first, as the commit would have given them back.
        const std::vector<StepHolds>& holds = holdsOf(folder);
        if (own)
            if (const int error = unreadable(folder, holds); error != 0) {
                unreachable.emplace_back(&folder, error);
                continue;
            }
        for (size_t i = folder.record.steps.size(); i-- > 0;) {
            const CommitStep& step = folder.record.steps[i];
            const fs::path place = folder.path / step.place;
            const Holds& placed = holds[i].place;
            const fs::path holders[] = {folder.path / step.temporary, folder.path / step.aside};
            const std::array<Holds, 2>& held = holds[i].holders;
            // Where the place holds the earlier content, a name that holds the same bytes is no longer needed.
            const fs::path* earlier = placed.earlier    ? nullptr
                                      : held[0].earlier ? &holders[0]
                                      : held[1].earlier ? &holders[1]
                                                        : nullptr;
            // Where no name is told to hold the earlier content, one that may hold it goes back to a place that holds
            // nothing or the run's own content, which nothing else may be: if it is another content, that is kept
            // there. Where that cannot be, what may hold it stays, and the run says where.
            bool kept = false;
            if (step.replaces && !placed.earlier && !earlier) {
                // Also one that an undo which ended before its records went had kept already, as it may be that.
                const auto keptBefore = [&](size_t i) {
                    return held[i].nothing && wasKept(holders[i]) && !keptAsAnother(holders[i], step);
                };
                const auto unsure = std::ranges::count_if(held, &Holds::unsure) + keptBefore(0) + keptBefore(1);
                const bool vacant = placed.nothing || placed.written;
                for (size_t i = 0; i < 2; ++i)
                    if (held[i].unsure && vacant && unsure == 1)
                        earlier = &holders[i];
                    else if (held[i].unsure)
                        acts.push_back({Act::Kind::KEEP, holders[i], place});
                    else if (keptBefore(i))
                        tellKept(keptAs(holders[i]), place, /*other=*/false);
                kept = unsure > 0;
            }
            if (step.replaces && !placed.earlier && !earlier) {
                // Only the run's own content would be left without what it replaced, and a name of the run's that
                // holds a file it cannot tell, and that may hold an earlier content, stays with the record that names
                // it. Otherwise somebody else removed the earlier content, or put something in its place, before it
                // moved: that stays as it is.
                if (placed.written && !kept)
                    throw refusal(folder,
                                  "'" + printable(place.string()) +
                                      "' cannot be given back its earlier content, which no file holds any longer",
                                  unchanged);
                for (size_t i = 0; i < 2; ++i)
                    if (held[i].other())
                        throw refusal(folder,
                                      "'" + printable(holders[i].string()) +
                                          "' holds a file that is neither the earlier nor the new content of '" +
                                          printable(place.string()) + "', and may be the only copy of one",
                                      unchanged);
            } else if (step.replaces && !placed.earlier) {
                // Neither run wrote what stands there now: whoever did keeps it, and the earlier content waits.
                if (placed.other() || placed.unsure)
                    throw refusal(folder,
                                  "'" + printable(place.string()) +
                                      "' was changed since, and its earlier content is kept in '" +
                                      printable(earlier->string()) + "'",
                                  unchanged);
                acts.push_back({Act::Kind::GIVE_BACK, *earlier, place, placed.written});
            } else if (!step.replaces && placed.written) {
                acts.push_back({Act::Kind::REMOVE_NEW, place, {}});
            }
            // A name that holds anything else is somebody's, which the earlier content, in the place or the other
            // name, has no need of: once the records that name it go, a clean-up would take it for a stale temporary.
            for (size_t i = 0; i < 2; ++i)
                if (held[i].written && &holders[i] != earlier)
                    acts.push_back({Act::Kind::REMOVE_HOLDER, holders[i], {}});
                else if (held[i].other())
                    acts.push_back({Act::Kind::KEEP, holders[i], place, false, /*other=*/true});
                else if (held[i].nothing && keptAsAnother(holders[i], step))
                    tellKept(keptAs(holders[i]), place, /*other=*/true);
        }
    }

    std::string notGivenBack;
    m_notGivenBackIn.clear();
    m_givenBack.clear();
    for (const Act& act : acts)
        if (const fs::path folder = (act.kind == Act::Kind::GIVE_BACK ? act.to : act.from).parent_path();
            act.kind != Act::Kind::REMOVE_HOLDER && act.kind != Act::Kind::KEEP &&
            std::ranges::find(m_givenBack, folder) == m_givenBack.end())
            m_givenBack.push_back(folder);
    const auto notGiven = [&](const fs::path& folder, const std::string& what) {
        if (notGivenBack.empty())
            m_notGivenBackIn = folder;
        notGivenBack += what;
    };
    for (const Act& act : acts) {
        switch (act.kind) {
        case Act::Kind::GIVE_BACK:
            if (const int error = act.replacing ? (rename(act.from.c_str(), act.to.c_str()) == 0 ? 0 : errno)
                                                : renameNoReplace(act.from, act.to);
                error != 0)
                notGiven(act.to.parent_path(), ", and '" + printable(act.to.string()) +
                                                   "' could not be given back its earlier content (" +
                                                   systemReason(error) + "), which is kept in '" +
                                                   printable(act.from.string()) + "' for the next run to put back");
            break;
        case Act::Kind::REMOVE_NEW:
            if (unlink(act.from.c_str()) != 0 && errno != ENOENT)
                notGiven(act.from.parent_path(), ", and '" + printable(act.from.string()) +
                                                     "', which the run made, cannot be removed (" +
                                                     systemReason(errno) + ")");
            break;
        case Act::Kind::REMOVE_HOLDER: (void)unlink(act.from.c_str()); break;
        case Act::Kind::KEEP: {
            const fs::path kept = keptAs(act.from);
            if (const int error = keep(act.from); error != 0)
                notGiven(act.from.parent_path(), ", and '" + printable(act.from.string()) + "', which " +
                                                     whatKeptHolds(act.to, act.other) + ", cannot be kept as '" +
                                                     printable(kept.string()) + "' (" + systemReason(error) +
                                                     "), so it stays with its record");
            else
                tellKept(kept, act.to, act.other);
            break;
        }
        }
    }
    for (const auto& [folder, error] : unreachable)
        notGiven(folder->path, ", and the files of '" + printable(folder->path.string()) +
                                   "' could not be looked at (" + systemReason(error) +
                                   "), which keep their record for the next run to give them back their earlier "
                                   "content");
    // What was put back lasts before the records that tell how go.
    for (const Folder& folder : m_folders)
        if (folder.recorded && notGivenBack.empty())
            if (const int error = syncFolder(folder.path); error != 0)
                notGiven(folder.path, ", and the earlier files of '" + printable(folder.path.string()) +
                                          "' cannot be made to last (" + systemReason(error) + ")");
    if (!notGivenBack.empty())
        return notGivenBack;
    // Once every earlier file is back, a record that outlasts its removal finds nothing to do. The first folder's goes
    // last, and each removal lasts before the next, as in a completion: a folder that holds a record has one before it
    // that holds one too. One that cannot be made to last leaves the rest for the next run.
    NameOrder order;
    if (const auto failure = removeRecords(order, "the earlier files of"))
        m_leftOver = failure->what();
    return {};
}

std::optional<FileError> CommitJournal::removeRecords(NameOrder& order, std::string_view what) {
    for (auto folder = m_folders.rbegin(); folder != m_folders.rend(); ++folder) {
        if (!folder->recorded)
            continue;
        if (const auto failure = order.before(folder->path))
            return unlasting(what, *failure);
        const fs::path record = recordOf(*folder);
        if (unlink(record.c_str()) != 0 && errno != ENOENT)
            return unremoved("record", record, errno);
        folder->recorded = false;
    }
    return std::nullopt;
}

void CommitJournal::complete() {
    const fs::path mark = markPath();
    const auto unsynced = [](const NameOrder::Failure& failure) { return unlasting("the completion in", failure); };
    m_kept.clear();
    m_keptOther.clear();
    // What holds the earlier or the new content goes in every folder before the first record, through the order that
    // the file system keeps or a sync, so that a record that a run finds with such a name beside it tells that none
    // had gone. A name that holds anything else is somebody's: once no record names it, a clean-up would take it for a
    // stale temporary, so it is kept under a name of its own before the records go, and before the names beside it,
    // so that a set whose mark is lost, and whose completion had begun, tells that by its files. One that cannot be
    // looked at, kept or removed stops the completion there, with every record.
    NameOrder order;
    for (const Folder& folder : m_folders) {
        if (!folder.recorded)
            continue;
        std::vector<std::pair<fs::path, fs::path>> kept;
        std::vector<fs::path> removed;
        for (size_t i = 0; i < folder.record.steps.size(); ++i) {
            const CommitStep& step = folder.record.steps[i];
            for (size_t j = 0; j < 2; ++j) {
                const fs::path path = folder.path / (j == 0 ? step.temporary : step.aside);
                // What a recovery has read already; a run's own completion reads no place.
                const Holds held = folder.holds ? (*folder.holds)[i].holders[j] : whatHolds(path, step);
                if (held.error != 0)
                    throw unremoved("temporary", path, held.error);
                if (held.written || held.earlier || held.either)
                    removed.push_back(path);
                else if (held.other())
                    kept.emplace_back(path, folder.path / step.place);
                // Kept by a completion that ended before its records went: only of a commit found, not of one that
                // this run writes, which holds the list of what it removes.
                else if (m_removals == nullptr && held.nothing && keptAsAnother(path, step))
                    tellKept(keptAs(path), folder.path / step.place, /*other=*/true);
            }
        }
        // Where the file system keeps no order of its own, the folder is synced between the two.
        if (!kept.empty())
            if (const auto failure = order.before(folder.path))
                throw unsynced(*failure);
        for (const auto& [holder, place] : kept) {
            if (const int error = keep(holder); error != 0)
                throw FileError(recordOf(folder),
                                "cannot remove the record '" + printable(recordOf(folder).string()) + "' of a commit",
                                "'" + printable(holder.string()) + "', which " + whatKeptHolds(place, true) +
                                    ", cannot be kept as '" + printable(keptAs(holder).string()) + "' (" +
                                    systemReason(error) + ")");
            tellKept(keptAs(holder), place, /*other=*/true);
        }
        if (!removed.empty())
            if (const auto failure = order.before(folder.path))
                throw unsynced(*failure);
        for (const fs::path& path : removed) {
            if (unlink(path.c_str()) != 0 && errno != ENOENT)
                throw unremoved("temporary", path, errno);
        }
    }
    // The first folder's record and the mark go last, and each removal lasts before the next, likewise: what a power
    // cut leaves of them is the records of the first folders, and the mark.
    if (const auto failure = removeRecords(order, "the completion in"))
        throw *failure;
    // A first folder that is gone took the mark with it.
    if (std::ranges::find(m_gone, m_folders.front().path) != m_gone.end())
        return;
    if (const auto failure = order.before(m_folders.front().path))
        throw unsynced(*failure);
    if (unlink(mark.c_str()) != 0 && errno != ENOENT)
        throw unremoved("mark", mark, errno);
}

} // namespace tsvl::utils
