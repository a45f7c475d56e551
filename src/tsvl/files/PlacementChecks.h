#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace tsvl::utils {

class TemporaryFile;

/// What is known to stop the renames of a set, before the first one is done. Each folder is looked at once, for all the
/// files that go into it.
class PlaceChecks {
public:
    /// Why `temporary` cannot take the place of the file at `place`, or nothing. Its folder must be writable and
    /// neither immutable nor append-only, its temporary still the file that the run made, and a file in its place no
    /// folder, writable, no mount point, and not another user's in a sticky folder.
    [[nodiscard]] std::optional<std::string> whyCannotTakePlace(const std::filesystem::path& place,
                                                                const TemporaryFile& temporary);

private:
    /// What stat tells of each folder that passed its checks.
    std::map<std::filesystem::path, struct statx> m_folders;
};

/// Whether the file or folder at `path` may be neither replaced nor written into: "chattr +i" or "+a".
[[nodiscard]] bool isImmutableOrAppendOnly(const std::filesystem::path& path);

} // namespace tsvl::utils
