#pragma once

#include "tsvl/files/Checksum.h"

#include <cstdint>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

namespace tsvl::utils {

/// What tells one content of a file from another, under any name, on any disk it is copied or mounted to: its size and
/// a checksum of its bytes (`checksumOf`). Its time of last change counts only where the bytes cannot be read: a copy
/// may cut it to whole seconds, or not keep it at all. No device or inode number, which a reboot, a new mount or a copy
/// changes.
struct ContentIdentity {
    uint64_t size = 0;
    int64_t seconds = 0;
    uint32_t nanoseconds = 0;
    /// Of the bytes; 0 where they are not known: for an earlier content that the run could not read, and in a record of
    /// an older version, which took the earlier content at its size and time.
    uint64_t checksum = 0;

    bool operator==(const ContentIdentity&) const = default;
};

/// The size and time of the content that `status` describes, without a checksum.
[[nodiscard]] inline ContentIdentity sizeAndTimeOf(const struct stat& status) {
    return {uint64_t(status.st_size), int64_t(status.st_mtim.tv_sec), uint32_t(status.st_mtim.tv_nsec)};
}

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
    /// The new content.
    ContentIdentity written{};
    /// The content that stood in its place, where one did.
    ContentIdentity earlier{};

    bool operator==(const CommitStep&) const = default;
};

/// The run that wrote a record, enough to tell whether it still lives where the folder keeps no locks.
struct RunIdentity {
    std::string host;
    /// The kernel's boot ID, which a reboot changes.
    std::string boot;
    /// The process namespace, which numbers the process.
    std::string processNamespace;
    uint64_t process = 0;
    /// When the process started, in clock ticks since the boot: a process that reused the number started later.
    uint64_t started = 0;

    bool operator==(const RunIdentity&) const = default;
};

/// The file system that a folder is on, as it names itself: its kind (`statfs`'s type), and its identity. That is the
/// one that the kernel gives it (`f_fsid`), or for xfs, which gives the number of its device there, the UUID that the
/// kernel tells of it, folded to 64 bits; 0 where it tells none. See `namesItself` (FileSystems.h).
struct DiskIdentity {
    uint64_t type = 0;
    uint64_t id = 0;
    /// Of the folder itself on that disk, which a copy changes, where a remount or a move keeps it.
    uint64_t inode = 0;

    bool operator==(const DiskIdentity&) const = default;
    /// Whether `other` is the same disk, whatever the folder.
    [[nodiscard]] bool sameDisk(const DiskIdentity& other) const { return type == other.type && id == other.id; }
};

/// The record, in one folder, of a commit under way across the folders of a set: the files that it puts there, and the
/// names that hold the earlier content until the set is committed. Every folder of the set has one, and each names all
/// the folders and the mark whose creation commits the set; docs/architecture.md gives its form byte by byte.
struct CommitRecord {
    RunIdentity run;
    /// The folders of the set, each relative to this record's own, in the order in which runs lock them. The first
    /// holds the mark.
    std::vector<std::string> folders;
    /// The disk of each folder, in the order of `folders`, where they are not all on one, and so may be away one
    /// without the other; empty otherwise, and in a record of an older version.
    std::vector<DiskIdentity> disks;
    /// The file whose creation in the first folder commits the set: a name drawn afresh for each commit, which tells
    /// the records of one set from those of any other.
    std::string mark;
    std::vector<CommitStep> steps;

    bool operator==(const CommitRecord&) const = default;

    /// The record's bytes, and the record from them. `decode` throws a std::runtime_error for bytes that are not a
    /// whole record, saying why.
    [[nodiscard]] std::string encode() const;
    [[nodiscard]] static CommitRecord decode(const std::string& bytes);
};

/// The most bytes that a record may take: a larger file is none.
constexpr uint64_t LONGEST_RECORD = 16 << 20;

} // namespace tsvl::utils
