#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tsvl::utils {

class TemporaryFile;

/// Why `temporary` cannot take the place of the file at `place`, or nothing: what is known to stop a rename of the set
/// before the first one is done. Its folder must be writable and neither immutable nor append-only, its temporary
/// still the file that the run made, and a file in its place no folder, writable, no mount point, and not another
/// user's in a sticky folder.
[[nodiscard]] std::optional<std::string> whyCannotTakePlace(const std::filesystem::path& place,
                                                            const TemporaryFile& temporary);

/// Whether the file or folder at `path` may be neither replaced nor written into: "chattr +i" or "+a".
[[nodiscard]] bool isImmutableOrAppendOnly(const std::filesystem::path& path);

} // namespace tsvl::utils
