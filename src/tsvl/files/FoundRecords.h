#pragma once

#include "tsvl/files/CommitRecord.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace tsvl::utils {

/// What stands under a record's name.
struct RecordFile {
    bool exists = false;
    std::string bytes;
    /// What it is, with its owner, names and permissions, and what its folder is, which also tells whether the folder
    /// is sticky.
    struct stat status {};
    struct stat folder {};
};

/// Reads the record `path` without following a link and without waiting for a writer, as input from anyone: throws a
/// std::runtime_error saying why for anything but a regular file of at most LONGEST_RECORD bytes, before reading it.
[[nodiscard]] RecordFile readRecordFile(const std::filesystem::path& path);

/// Whether a file that `status` describes counts as what a run made: it has one name, and only its owner may write it.
/// Anyone may give a file that they can see another name, and a file that others may write holds what they wrote.
/// Without `writeBitsTell`, as where a new file's mode does not hold, only its names count.
[[nodiscard]] std::optional<std::string> whyNotAsMade(const struct stat& status, bool writeBitsTell = true);

/// Whether a file of `owner` in the folder that `folder` describes moves files as its writer could have: anyone who may
/// write a folder that is not sticky may remove or rename any file in it anyway; in a sticky one, only the owner of a
/// file, or of the folder.
[[nodiscard]] bool mayActIn(uid_t owner, const struct stat& folder);

/// The content of the regular file that `status` describes at `path`, with the checksum of its bytes, or 0 for it where
/// this user may not read them or the file is no longer the one described.
[[nodiscard]] ContentIdentity contentOf(const std::filesystem::path& path, const struct stat& status);

/// The file system that `folder` is on, as it names itself, if it can be looked at.
[[nodiscard]] std::optional<DiskIdentity> diskOf(const std::filesystem::path& folder);
/// Whether `folder` is where a file system, or a folder of one, is mounted.
[[nodiscard]] bool isMountRoot(const std::filesystem::path& folder);

/// This process, as the records that it writes name it.
[[nodiscard]] const RunIdentity& currentRun();
/// When the process `process` of this namespace started, in clock ticks since the boot, if it lives.
[[nodiscard]] std::optional<uint64_t> startOfProcess(uint64_t process);
/// Why the run that `run` describes may still be under way, or nothing if it surely is not.
[[nodiscard]] std::optional<std::string> whyMayLive(const RunIdentity& run);

} // namespace tsvl::utils
