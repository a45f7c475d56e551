#pragma once

#include "tsvl/files/CommitRecord.h"
#include "tsvl/files/FileError.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tsvl::utils {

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
};

/// What a refusal to put back the earlier files of `folder` says first.
[[nodiscard]] std::string cannotPutBack(const std::filesystem::path& folder);
/// What a refusal to touch `folder`, whose record is of a run that may still be putting its files there, says first.
/// That run was not interrupted: nothing is to be put back.
[[nodiscard]] std::string runUnderWayIn(const std::filesystem::path& folder);
/// What a refusal to touch an interrupted set, one of whose folders is `folder`, says first: the run cannot take it, or
/// it is not the folder that the set was written into.
[[nodiscard]] std::string notReached(const std::filesystem::path& folder);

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
    /// `mark` is a fresh name of a temporary.
    CommitJournal(JournalNames names, const std::vector<std::filesystem::path>& folders,
                  std::vector<std::vector<CommitStep>> steps, std::string mark);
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
    /// first folder, its mark; also where that cannot be told, as for a folder that is not there. Read without the
    /// folder's lock: a folder that holds none is no business of this commit's, to be neither locked nor touched.
    [[nodiscard]] bool mayHoldPartIn(const std::filesystem::path& folder) const;
    /// Reads the records of the other folders of the set, those for which `held` holds (every one without it), whose
    /// locks the caller holds, as `find` does. One of another commit tells that the folder holds none of this one.
    /// Refuses records of this commit that name other folders or have another owner, a mark that its writer did not
    /// make, and a folder that holds no record where it must hold one: one before a folder that holds one, since the
    /// records are placed from the first folder on and removed the other way. Where no locks are kept, `locksKept` is
    /// false, and a record of a run that may still be under way is refused, naming that run. Throws a FileError.
    void readOthers(bool locksKept, const std::function<bool(const std::filesystem::path&)>& held = {});
    /// The folders that hold a record of this commit, as `readOthers` found them.
    [[nodiscard]] std::vector<std::filesystem::path> recordedFolders() const;

    /// Writes each folder's record under a temporary name that `removals` lists, and starts writing it to the disk.
    void writeRecords(TemporaryNames& names, RemovalList& removals);
    /// Adds every record to `batch`, which makes them last. Throws a FileError naming the record.
    void syncRecords(SyncBatch& batch);
    /// Puts each record in its place. Throws a FileError naming the record; then none stands.
    void placeRecords();
    /// Commits the set: makes the mark, and makes it last. Throws a FileError if it cannot; the set is then not
    /// committed, unless the mark could be neither made to last nor removed again, which `undecided` then tells.
    void markCommitted();
    [[nodiscard]] bool undecided() const { return m_undecided; }

    /// Whether the set was committed: whether the mark stood, as `readOthers` found it.
    [[nodiscard]] bool committed() const;
    /// Gives every folder of the set its earlier files, makes that last, and removes the records. Every step is decided
    /// before the first is taken: if one cannot be, it throws a FileError naming the record and the file, and changes
    /// nothing. Returns what could not be given back, as the end of a sentence (", and 'a' could not be given back its
    /// earlier content (…), which is kept in '…' for the next run to put back"), or nothing; every record then stays.
    [[nodiscard]] std::string undo();
    /// Removes what holds the earlier content of each file, then the records, then the mark. Throws a FileError naming
    /// what cannot be removed; the next run completes the set then.
    void complete();

private:
    struct Folder {
        std::filesystem::path path;
        CommitRecord record;
        /// Whether its record stands on disk.
        bool recorded = false;
        /// Who wrote it there.
        uid_t owner = 0;
        /// Its record while it is written under a temporary name, and its descriptor until it is on disk.
        std::filesystem::path temporary;
        int fd = -1;
    };

    [[nodiscard]] std::filesystem::path recordOf(const Folder& folder) const { return folder.path / m_names.record; }
    [[nodiscard]] std::filesystem::path markPath() const;
    [[nodiscard]] FileError refusal(const Folder& folder, const std::string& reason,
                                    std::string_view end = ", so nothing was changed") const;
    /// That the record of `folder` is refused because `run`, which wrote it, may still be putting its files in place.
    [[nodiscard]] FileError refusalOfLive(const Folder& folder, const std::string& run) const;
    /// That the record of `folder` cannot be written, for `error`.
    [[nodiscard]] FileError unwritten(const Folder& folder, int error) const;
    /// Reads and checks the record of `folder`, as `find` tells, if one stands there.
    [[nodiscard]] bool readInto(Folder& folder) const;
    /// Checks what `folder` says as input, and fills in its owner.
    void check(const Folder& folder, const RecordFile& file) const;
    /// The folders that the record of `folder` lists, as paths.
    [[nodiscard]] static std::vector<std::filesystem::path> listedBy(const Folder& folder);
    /// Why the mark that `status` describes was not made by the writer of the records, if it was not.
    [[nodiscard]] std::optional<std::string> whyMarkDoesNotCount(const struct stat& status) const;

    JournalNames m_names;
    std::vector<Folder> m_folders;
    /// Lists the records' temporaries while they are written.
    RemovalList* m_removals = nullptr;
    /// The folder whose record `find` read; the first for a commit being written.
    size_t m_found = 0;
    bool m_committed = false;
    bool m_undecided = false;
};

} // namespace tsvl::utils
