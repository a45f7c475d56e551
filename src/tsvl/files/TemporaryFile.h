#pragma once

#include "tsvl/files/FileAttributes.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace tsvl::utils {

class RemovalList;

/// How the temporaries of one program are named: ".NAME.MARK-TOKEN-SERIAL.tmp" beside the file NAME that they become.
/// The mark tells the program's files from anybody else's; the token, drawn at random for each set, keeps them apart
/// from those of every other run, also one in another process namespace or on another host.
class TemporaryNames {
public:
    explicit TemporaryNames(std::string mark);

    /// A new name for a temporary of `name`, cut so that it fits into `longest` bytes. A cut never splits a character
    /// of several bytes.
    [[nodiscard]] std::string make(std::string_view name, size_t longest);
    /// Whether `name` is a temporary of this program, of any run.
    [[nodiscard]] bool matches(std::string_view name) const;
    /// The number of the process that made `name`, if an older version of the program made it: those named their
    /// temporaries by their process, and held no lock on them. A number too long to read comes back as the largest.
    [[nodiscard]] std::optional<uintmax_t> olderProcess(std::string_view name) const;

private:
    [[nodiscard]] std::optional<std::string_view> tokenOf(std::string_view name) const;

    std::string m_mark;
    std::string m_token;
    unsigned m_next = 0;
};

/// The longest name of a file in `folder`, which must exist: what `TemporaryNames::make` may fill.
[[nodiscard]] size_t longestName(const std::filesystem::path& folder);

/// A file that is written under a name of its own before it takes the place of another. It is written only through the
/// descriptor that created it, never opened again by its name, and its run holds a lock on it for as long as it lives:
/// that tells any other run that it is still in use.
class TemporaryFile {
public:
    /// Where its content stands, and where the content that it replaced waits.
    enum class State {
        /// Under its own name, which `removals` lists: what a signal that ends the process removes.
        WRITTEN,
        /// In its place, where nothing stood.
        PLACED_AS_NEW,
        /// In its place; its own name holds what stood there.
        EXCHANGED,
        /// In its place; `aside` holds what stood there, where the file system cannot exchange two names.
        SET_ASIDE,
        /// In its place, and what stood there is gone.
        RELEASED,
        /// Gone from its own name, and from the place: removed, or given back by `restore`.
        DISCARDED,
    };

    /// Creates a new temporary for `place` in its folder, which must exist. Its name fits into `longest` bytes, by
    /// default the `longestName` of the folder. `removals` removes it if a signal ends the process. Throws a FileError
    /// naming `shownAs` if it cannot be created.
    TemporaryFile(const std::filesystem::path& place, TemporaryNames& names, RemovalList& removals,
                  const std::filesystem::path& shownAs, std::optional<size_t> longest = std::nullopt);
    /// Removes the file while it is only WRITTEN. Anything else stays as it is: what a commit left is undone from its
    /// record, and an earlier file that could not be given back must not be lost with its last name.
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return m_path; }
    /// The name that holds what stood in the place while the file system cannot exchange two names, chosen in advance
    /// so that a record of the commit can tell it.
    [[nodiscard]] const std::filesystem::path& aside() const { return m_aside; }
    [[nodiscard]] State state() const { return m_state; }
    /// The name that holds what it replaced, while it does: EXCHANGED or SET_ASIDE; otherwise empty.
    [[nodiscard]] std::filesystem::path holder() const;
    /// A new descriptor for writing the file, which the caller closes: the data sheet's asset, a page or a waveform.
    /// Each close of one reports what NFS could not write.
    [[nodiscard]] int duplicate() const;
    /// Whether the file under the name `path` is still the one that this created.
    [[nodiscard]] bool isAt(const std::filesystem::path& path) const;
    /// The file's own identity, whatever name it has: from fstat.
    [[nodiscard]] struct stat identity() const;
    /// Gives the file what the regular file at `earlier`, which it is to replace, has, but its owner: see
    /// copyAttributes. Returns what could not be given.
    [[nodiscard]] std::vector<NotKept> keepAttributesOf(const std::filesystem::path& earlier) const;

    /// Starts writing the file's data to the disk, without waiting: so that `sync` of many files overlaps their writes.
    void startSync() const noexcept;
    /// Waits until the file's data and attributes are on the disk. Returns 0 or the error.
    [[nodiscard]] int sync() const noexcept;

    /// Takes the place of `place`, the one it was made for. Throws a std::system_error if the system refuses. The file
    /// that was there, if any, stays under `holder` until `release`, so that `restore` can put it back.
    void replace(const std::filesystem::path& place);
    /// Puts back what `replace` replaced, or removes what it created where nothing was. Returns 0 or the error; then
    /// the state stays as it was, and so does what holds the earlier file.
    [[nodiscard]] int restore() noexcept;
    /// Forgets the file that `replace` replaced.
    void release() noexcept;

private:
    void removeName() noexcept;

    std::filesystem::path m_path;
    std::filesystem::path m_aside;
    RemovalList& m_removals;
    int m_fd = -1;
    State m_state = State::WRITTEN;
    /// Set once it has taken its place.
    std::filesystem::path m_place;
};

/// Removes the temporaries of `names` in `folder` that no live run holds. Only temporaries that are locked are known to
/// be in use, so on a file system without locks none is removed; one of an older version, which held no locks, only
/// once its process is gone. Call it only while holding the folder's lock, which keeps out a run that is putting its
/// files in place.
void removeStaleTemporaries(const std::filesystem::path& folder, const TemporaryNames& names);

} // namespace tsvl::utils
