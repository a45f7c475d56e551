#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tsvl::utils {

class TemporaryNames;

/// One file of a commit, by its names in its folder.
struct CommitStep {
    /// Where the new content goes.
    std::string place;
    /// The temporary that holds the new content, and, once the two are exchanged, the earlier one.
    std::string temporary;
    /// Where the earlier content steps aside on a file system that cannot exchange two names.
    std::string aside;
    /// Whether a file stood in its place when the commit began.
    bool replaces = false;
    /// The identity of the new content, which tells it from the earlier one under any of the names.
    dev_t device = 0;
    ino_t inode = 0;

    bool operator==(const CommitStep&) const = default;
};

/// The record, in one folder, of a commit under way: each file that it puts there, and the names that hold the earlier
/// content until the whole set is in place. It is on disk before the first rename and goes after the last, so that a
/// run that dies in between, in any way, leaves what the next run needs to put the earlier files back. Only the holder
/// of the folder's lock reads or writes it.
///
/// Names may hold any byte: each is stored with its length, and the whole with a checksum, so that a record cut short
/// or damaged is refused rather than half obeyed.
class CommitRecord {
public:
    CommitRecord(std::filesystem::path folder, const std::string& name);

    [[nodiscard]] const std::filesystem::path& path() const { return m_path; }

    /// Writes the record under a temporary name of `names`, then in its place, both on disk. Throws a FileError naming
    /// the record.
    void write(const std::vector<CommitStep>& steps, TemporaryNames& names) const;
    /// Writes each of `records` with the steps of the same index, as `write` does, but each step for all of them
    /// before the next: every record under its temporary name, then all on disk, then each in its place, then each
    /// folder once. A journaling file system then commits once for the set rather than twice for each folder. Throws
    /// a FileError naming the record that failed, and then none of them stands.
    static void writeAll(const std::vector<CommitRecord>& records, const std::vector<std::vector<CommitStep>>& steps,
                         TemporaryNames& names);
    /// Removes the record, for good. Returns 0 or the error.
    [[nodiscard]] int remove() const noexcept;
    /// Removes every one of `records` for good: all of them, then each folder once. Throws a std::system_error naming
    /// the record that failed.
    static void removeAll(const std::vector<CommitRecord>& records);

    /// Puts back the earlier content of each file that the record lists, from whichever name holds it, removes what
    /// took the place of nothing, and then the record: as often as it is started, also after a crash of its own, it
    /// ends in the state before the commit. Returns whether there was a record. Throws a FileError naming the record,
    /// and touches nothing, if the record is damaged; if a file cannot be put back, the record stays.
    [[nodiscard]] bool undo(const TemporaryNames& names) const;

    /// The record's bytes for `steps`, and `steps` from them: what `write` and `undo` use. Throws a std::runtime_error
    /// for bytes that are not a whole record.
    [[nodiscard]] static std::string encode(const std::vector<CommitStep>& steps);
    [[nodiscard]] static std::vector<CommitStep> decode(const std::string& bytes);

private:
    std::filesystem::path m_folder;
    std::filesystem::path m_path;
};

/// Makes the names in `folder` last: its renames, creations and removals. Returns 0 or the error; a file system that
/// cannot sync a folder counts as done.
[[nodiscard]] int syncFolder(const std::filesystem::path& folder) noexcept;

} // namespace tsvl::utils
