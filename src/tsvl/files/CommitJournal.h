#pragma once

#include "tsvl/files/CommitRecord.h"
#include "tsvl/files/FileError.h"

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tsvl::utils {

struct RecordFile;
class FolderModes;
class NameOrder;
class RemovalList;
class SyncBatch;
class TemporaryNames;

/// The names that the files of a commit go by in each folder.
struct JournalNames {
    /// Of each folder's record: ".vigil-gen.journal".
    std::string record;
    /// Of each folder's lock, which is no file of a commit either.
    std::string lock;
    /// Of the temporaries, which hold what a commit moves, and the mark.
    const TemporaryNames* temporaries = nullptr;
    /// What tells the folders where a new file's mode does not hold, in which the write bits of a record or a mark tell
    /// nothing; without it, they always tell.
    FolderModes* modes = nullptr;
};

/// What a refusal to put back the earlier files of `folder` says first.
[[nodiscard]] std::string cannotPutBack(const std::filesystem::path& folder);
/// What a refusal to touch `folder`, whose record is of a run that may still be putting its files there, says first.
/// That run was not interrupted: nothing is to be put back.
[[nodiscard]] std::string runUnderWayIn(const std::filesystem::path& folder);
/// What a failure to make the files of a run last on the disk says first.
[[nodiscard]] std::string unlastingFiles();
/// What a refusal to touch an interrupted set, one of whose folders is `folder`, says first: the run cannot take it, or
/// it is not the folder that the set was written into.
[[nodiscard]] std::string notReached(const std::filesystem::path& folder);

/// Where a commit stands. One being written goes from `WRITTEN` to `RECORDED` once every record is in its place, then,
/// with its mark, to `COMMITTED`, or to `UNDECIDED`; one found on disk is `RECORDED` until `readOthers` tells whether
/// it is `COMMITTED`. Which folders hold a record is each folder's own (`Folder::recorded`): a commit found, a placing
/// that fails and the removal of the records leave some folders with one and others without.
enum class CommitState {
    /// Its records are written under temporary names, none of them in its place, and no file has moved: whatever ends
    /// the run, their temporaries go, and there is nothing to give back.
    WRITTEN,
    /// Its records stand, and its mark does not: the set is not committed, and an undo gives every folder its earlier
    /// files back.
    RECORDED,
    /// Its mark was made, but could be neither made to last nor removed again: nothing is touched, and the next run
    /// decides by the mark.
    UNDECIDED,
    /// Its mark stands, or the files tell that its completion had begun when the mark was lost: a completion finishes
    /// the set in every folder.
    COMMITTED,
};

/// The records of one commit across the folders of its set. Each folder's record is on disk before the first file
/// moves; the set is committed at one moment, when the mark that every record names is made in the first folder, once
/// every rename is on disk. Whatever ends a run before that moment, the records give every folder of the set its
/// earlier files back; after it, they complete the set in every folder. A commit that fails while it runs and the next
/// run that finds its records go through the same `undo` and `complete`.
///
/// What a record says is obeyed only as far as its owner could act: see `find`. Only the holder of every folder's lock
/// writes or obeys one.
class CommitJournal {
public:
    /// A commit about to begin of `folders`, in the order in which runs lock them, each with the steps of its files.
    /// `mark` is a fresh name of a temporary. `removals` lists the temporaries that its records are written under,
    /// until each is in its place.
    CommitJournal(JournalNames names, const std::vector<std::filesystem::path>& folders,
                  std::vector<std::vector<CommitStep>> steps, std::string mark, RemovalList& removals);
    /// Removes the records' temporaries that are not in place.
    ~CommitJournal();
    CommitJournal(CommitJournal&&) noexcept;
    CommitJournal& operator=(CommitJournal&&) = delete;
    CommitJournal(const CommitJournal&) = delete;

    /// The commit whose record stands in `folder`, if one does, read as input from anyone: only a regular file of a
    /// bounded size, of whole form, whose names are plain ones in its folder, and whose owner is the running user or
    /// the folder's, or any where the folder is not sticky. Throws a FileError naming the record and why it is refused;
    /// nothing is changed then.
    [[nodiscard]] static std::optional<CommitJournal> find(JournalNames names, const std::filesystem::path& folder);

    /// Every folder of the set, in the order in which runs lock them.
    [[nodiscard]] std::vector<std::filesystem::path> folders() const;
    /// Whether `folder`, one of `folders`, may hold a part of this commit: a record of it by the same owner, or, the
    /// first folder, its mark; also where that cannot be told, as for a record that cannot be read now. Read without
    /// the folder's lock: a folder that holds none, as one that is not there, is no business of this commit's, to be
    /// neither locked nor touched.
    [[nodiscard]] bool mayHoldPartIn(const std::filesystem::path& folder) const;
    /// Reads the records of the other folders of the set, those for which `held` holds (every one without it), whose
    /// locks the caller holds, as `find` does, and decides whether the commit is obeyed, and whether it is committed,
    /// by the conditions listed at the head of CommitJournal.cpp. `locksKept` is false where the folders keep no locks,
    /// so that a record of a run that may still be under way is refused, naming that run. `made` tells of a folder that
    /// the caller made since, which counts as not there. A folder whose part is gone for good counts as one that holds
    /// nothing of the commit: see `goneFolders`. Throws a FileError; nothing is changed then.
    void readOthers(bool locksKept, const std::function<bool(const std::filesystem::path&)>& held = {},
                    const std::function<bool(const std::filesystem::path&)>& made = {});
    /// The folders that hold a record of this commit, as `readOthers` found them.
    [[nodiscard]] std::vector<std::filesystem::path> recordedFolders() const;
    /// The folders of the set whose part `readOthers` found gone for good.
    [[nodiscard]] const std::vector<std::filesystem::path>& goneFolders() const { return m_gone; }

    /// Writes each folder's record of a commit about to begin under a temporary name, and starts writing it to the
    /// disk.
    void writeRecords(TemporaryNames& names);
    /// Adds every record to `batch`, which makes them last. Throws a FileError naming the record.
    void syncRecords(SyncBatch& batch);
    /// Puts each record in its place. Throws a FileError naming the record; then none stands.
    void placeRecords();
    /// Commits the set: makes the mark, and makes it last. Throws a FileError if it cannot; the set is then not
    /// committed, unless the mark could be neither made to last nor removed again, which `undecided` then tells.
    void markCommitted();
    [[nodiscard]] bool undecided() const { return m_state == CommitState::UNDECIDED; }

    /// Whether the set is committed: whether the mark was made, or, of a commit found, as `readOthers` found it.
    [[nodiscard]] bool committed() const { return m_state == CommitState::COMMITTED; }
    /// Gives every folder of the set its earlier files, keeps a name beside a file that holds neither of its contents,
    /// where the earlier one is safe, under a name of its own, as `keptOther` tells, makes that last, and removes the
    /// records. Every step is decided before the first is taken: if one cannot be, it throws a FileError naming the
    /// record and the file, and changes nothing. The undo of a commit being written, some of whose files may be in
    /// place, passes over a folder whose names cannot be looked at instead, as on a disk that failed, and returns it as
    /// not given back. Returns what could not be given back, as the end of a sentence (", and 'a' could not be given
    /// back its earlier content (…), which is kept in '…' for the next run to put back"), or nothing; every record then
    /// stays.
    [[nodiscard]] std::string undo();
    /// The folders where the last `undo` gave a file its earlier content back, or removed a new one.
    [[nodiscard]] const std::vector<std::filesystem::path>& givenBack() const { return m_givenBack; }
    /// The folder where the last `undo` first could not give back what it returned.
    [[nodiscard]] const std::filesystem::path& notGivenBackIn() const { return m_notGivenBackIn; }
    /// What the last `undo`, once every earlier file was back, could not remove or make last, or nothing: the records
    /// from there on stay, and the next run finds nothing to give back.
    [[nodiscard]] const std::string& leftOver() const { return m_leftOver; }
    /// What the last `undo` kept, as it may hold an earlier content that it could not tell, under the name of its own
    /// that TemporaryNames::keptName gives it, and where, or nothing.
    [[nodiscard]] const std::string& kept() const { return m_kept; }
    /// What the last `undo` or `complete` kept under that name, as it holds a file that is neither the earlier nor the
    /// new content of its file, which may be somebody's, and where, or nothing: where no record names it, a clean-up
    /// would take it for a stale temporary.
    [[nodiscard]] const std::string& keptOther() const { return m_keptOther; }
    /// Removes the names beside each file that hold its earlier or its new content, in every folder, and keeps one
    /// that holds anything else under a name of its own, as `keptOther` tells, and makes that last, then removes the
    /// records, then the mark. Throws a FileError naming what cannot be looked at, kept, removed or made to last; the
    /// next run completes the set then.
    void complete();

private:
    /// What a name of a step holds now. The new and the earlier content of a file may be the same bytes: a name that
    /// holds them holds both.
    struct Holds {
        bool nothing = false;
        /// The content that the commit wrote.
        bool written = false;
        /// The content that stood in the place when the commit began.
        bool earlier = false;
        /// A file of the earlier content's size that may be it, as neither its bytes nor its time tell: one that this
        /// user may not read, or that the run could not, where a copy kept no time, or where the two contents have the
        /// same size and time.
        bool unsure = false;
        /// Of those, one that holds the new or the earlier content, which have the same size and time.
        bool either = false;
        /// Why the name could not be looked at, where it could not.
        int error = 0;

        /// Anything else: a file that somebody changed or put there since.
        [[nodiscard]] bool other() const { return !nothing && !written && !earlier && !unsure; }
    };
    /// What the names of one step hold: its place, and its temporary and its name aside.
    struct StepHolds {
        Holds place;
        std::array<Holds, 2> holders;
    };

    /// What a folder holds of the commit, found on disk or about to be written there.
    struct Folder {
        std::filesystem::path path;
        CommitRecord record;
        /// Whether its record stands on disk: of a commit being written, from its placing, which ends in `RECORDED`,
        /// until an undo or a completion removes it; of one found, as `find` and `readOthers` read it.
        bool recorded = false;
        /// Who wrote it there.
        uid_t owner = 0;
        /// What the names of its steps hold, in their order, once read for what is to be done with them: of a commit
        /// found, what `readOthers` decides its state by, and what the undo or the completion then acts on.
        mutable std::optional<std::vector<StepHolds>> holds;
    };

    /// A record of a commit being written, under a temporary name until it is in its place, with its descriptor until
    /// it is on disk.
    struct Unplaced {
        /// Empty where none was made, and once the record is in its place: all of them are in `RECORDED`.
        std::filesystem::path temporary;
        int fd = -1;
    };

    /// A commit found on disk, whose folders `find` fills in.
    explicit CommitJournal(JournalNames names);

    /// Reads the file at `path` once at most, and only where its size is that of a content of `step`.
    [[nodiscard]] static Holds whatHolds(const std::filesystem::path& path, const CommitStep& step);
    /// What the names of each step of `folder` hold, each read once for a recovery, however often it looks.
    [[nodiscard]] static const std::vector<StepHolds>& holdsOf(const Folder& folder);
    /// Whether an undo or a completion of the commit kept `holder`, a name of `step`, as it held a file that is neither
    /// of the step's contents, rather than as it may hold the earlier one.
    [[nodiscard]] static bool keptAsAnother(const std::filesystem::path& holder, const CommitStep& step);
    /// Tells that `holder` is now `kept`, beside `place`: as it holds another content, with `other`, or else as it may
    /// hold the earlier one.
    void tellKept(const std::filesystem::path& kept, const std::filesystem::path& place, bool other);

    [[nodiscard]] std::filesystem::path recordOf(const Folder& folder) const { return folder.path / m_names.record; }
    [[nodiscard]] std::filesystem::path markPath() const;
    [[nodiscard]] FileError refusal(const Folder& folder, const std::string& reason,
                                    std::string_view end = ", so nothing was changed") const;
    /// That the record of `folder` is refused because `run`, which wrote it, may still be putting its files in place.
    [[nodiscard]] FileError refusalOfLive(const Folder& folder, const std::string& run) const;
    /// That the record of `folder` cannot be written, for `error`.
    [[nodiscard]] FileError unwritten(const Folder& folder, int error) const;
    /// Reads and checks the record of `folder`, as `find` tells, if one stands there. Without `locked`, where the
    /// caller does not hold the folder's lock, nothing is made there to probe its modes: write bits count.
    [[nodiscard]] bool readInto(Folder& folder, bool locked = true) const;
    /// Checks what `folder` says as input, and fills in its owner.
    void check(const Folder& folder, const RecordFile& file, bool locked) const;
    /// Why the record or the mark that `status` describes, in `folder`, which `around` describes where it can be looked
    /// at, was not left as its writer made it, if it was not: a regular file (see `whyNotAsMade`; where a new file's
    /// mode does not hold, the running user's own counts whatever its write bits) of an owner who could have moved the
    /// files there. `records` is the record found, for the mark, which must have its owner; nothing for a record.
    /// `locked` as for `readInto`.
    [[nodiscard]] std::optional<std::string> whyNotAsItsWriterLeftIt(const std::filesystem::path& folder,
                                                                     const struct stat* around,
                                                                     const struct stat& status, bool locked,
                                                                     const Folder* records = nullptr) const;
    /// The folders that the record of `folder` lists, as paths.
    [[nodiscard]] static std::vector<std::filesystem::path> listedBy(const Folder& folder);
    /// Whether what the names of a step of a record found on disk hold is as `holds` asks, for any step.
    [[nodiscard]] bool anyStepWhere(const std::function<bool(const StepHolds&)>& holds) const;
    // The conditions under which `readOthers` obeys a found commit, in the order of the list at the head of
    // CommitJournal.cpp.
    /// Whether `read`, another folder's record, is of another commit than the one found, which then has none there.
    [[nodiscard]] bool isOfAnotherCommit(const Folder& read) const;
    /// Whether `read` names the mark, the folders and the disks that the record found names.
    [[nodiscard]] bool isOfThisCommit(const Folder& read) const;
    /// Whether `read` has the owner of the record found.
    [[nodiscard]] bool hasItsOwner(const Folder& read) const;
    /// Whether the folder `i` holds its record, or, the first, the mark of a set found committed.
    [[nodiscard]] bool holdsItsPart(size_t i) const;
    /// Whether the folder `i`, which holds no part, lost its part of the set for good: see `readOthers`.
    [[nodiscard]] bool isGone(size_t i, const std::function<bool(const std::filesystem::path&)>& made) const;
    /// Whether the records name the folders' disks, and every folder that holds a part is on the disk named for it.
    [[nodiscard]] bool onRecordedDisks() const;
    /// Why the folder `i` is not on the disk that the records name for it, where it was written, if it is not.
    [[nodiscard]] std::optional<std::string> whyNotOnItsDisk(size_t i) const;
    /// Whether every place of each folder that holds a record holds its new content.
    [[nodiscard]] bool everyPlaceHoldsNew() const;
    /// Whether a file of a folder that holds a record was renamed into its place.
    [[nodiscard]] bool anyFileRenamed() const;
    /// Whether a name beside a file of a folder that holds a record still holds its earlier or its new content.
    [[nodiscard]] bool anyHolderLeft() const;
    /// That the folder `i` holds no record where it must, for `why`.
    [[nodiscard]] FileError unreached(size_t i, const std::string& why) const;
    /// What a refusal of the folder `i`, which holds no record where it must, tells the user to do.
    [[nodiscard]] std::string waysOn(size_t i) const;
    /// Removes the records from the last folder to the first, each removal lasting before the next through `order`, so
    /// that what a power cut or a failure leaves is the records of the first folders. Stops at the first that cannot be
    /// removed or made to last, and returns why, `what` naming the changes of its folder ("the completion in").
    [[nodiscard]] std::optional<FileError> removeRecords(NameOrder& order, std::string_view what);
    /// Whether the files of a commit found without its mark tell that its completion had begun: the first folder holds
    /// its record, every place holds its new content, and an earlier content that one replaced is gone.
    [[nodiscard]] bool completionBegun() const;
    /// Why the mark that `status` describes was not made by the writer of the records, if it was not: see
    /// `whyNotAsItsWriterLeftIt`. `locked` as for `readInto`, of the first folder.
    [[nodiscard]] std::optional<std::string> whyMarkDoesNotCount(const struct stat& status, bool locked = true) const;

    JournalNames m_names;
    std::vector<Folder> m_folders;
    /// Of a commit being written, one for each folder, and what lists their temporaries; none for a commit found.
    std::vector<Unplaced> m_unplaced;
    RemovalList* m_removals = nullptr;
    /// The folder whose record `find` read; the first for a commit being written.
    size_t m_found = 0;
    CommitState m_state = CommitState::RECORDED;
    std::vector<std::filesystem::path> m_gone;
    std::vector<std::filesystem::path> m_givenBack;
    std::filesystem::path m_notGivenBackIn;
    std::string m_leftOver;
    std::string m_kept;
    std::string m_keptOther;
};

} // namespace tsvl::utils
