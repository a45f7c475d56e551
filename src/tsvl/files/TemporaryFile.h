#pragma once

#include "tsvl/files/CommitRecord.h"
#include "tsvl/files/FileAttributes.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace tsvl::utils {

class RemovalList;
class SyncBatch;
class TemporaryNames;

/// A file that is written under a name of its own before it takes the place of another. It is written only through the
/// descriptor that created it, never opened again by its name, and its run holds a lock on it for as long as it lives:
/// that tells any other run that it is still in use.
class TemporaryFile {
public:
    /// Creates a new temporary for `place` in its folder, which must exist. Its name fits into `longest` bytes, by
    /// default the `longestName` of the folder. `removals` removes it if a signal ends the process. Throws a FileError
    /// naming `shownAs` if it cannot be created.
    TemporaryFile(const std::filesystem::path& place, TemporaryNames& names, RemovalList& removals,
                  const std::filesystem::path& shownAs, std::optional<size_t> longest = std::nullopt);
    /// Removes the file while it has not moved. Once it has, its name may hold what stood in its place, which the
    /// record of the commit puts back or removes: it stays.
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return m_path; }
    /// The name that holds what stood in the place while the file system cannot exchange two names, chosen in advance
    /// so that a record of the commit can tell it.
    [[nodiscard]] const std::filesystem::path& aside() const { return m_aside; }
    /// A new descriptor for writing the file, which the caller closes: the data sheet's asset, a page or a waveform.
    /// Each close of one reports what NFS could not write.
    [[nodiscard]] int duplicate() const;
    /// Whether the file under the name `path` is still the one that this created.
    [[nodiscard]] bool isAt(const std::filesystem::path& path) const;
    /// What tells its content from any other, once it is written in full. Throws a FileError naming `shownAs` if it
    /// cannot be read back.
    [[nodiscard]] ContentIdentity content(const std::filesystem::path& shownAs) const;
    /// Gives the file what the regular file at `earlier`, which it is to replace, has, but its owner: see
    /// copyAttributes. Returns what could not be given.
    [[nodiscard]] std::vector<NotKept> keepAttributesOf(const std::filesystem::path& earlier) const;

    /// Starts writing the file's data to the disk, without waiting: so that the syncs of many files overlap their
    /// writes.
    void startSync() const noexcept;
    /// Adds the file, its data and the attributes that it was given for the file it replaces, to `batch`, which makes
    /// them last. Returns 0 or the error.
    [[nodiscard]] int addTo(SyncBatch& batch) const noexcept;

    /// Takes the place of `place`, the one it was made for. Throws a std::system_error if the system refuses. The file
    /// that was there, if any, is then under its own name or `aside`, where the record of the commit finds it.
    void replace(const std::filesystem::path& place);
    /// Lets go of the file, whose names the record of the commit has put back or removed: it is no longer listed for
    /// removal, and stays as it is.
    void forget() noexcept;

private:
    void removeName() noexcept;

    std::filesystem::path m_path;
    std::filesystem::path m_aside;
    RemovalList& m_removals;
    int m_fd = -1;
    /// Whether it has begun to take its place, after which its name may hold what stood there.
    bool m_moved = false;
};

} // namespace tsvl::utils
