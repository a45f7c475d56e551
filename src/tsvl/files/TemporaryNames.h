#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace tsvl::utils {

class RemovalList;

/// How the temporaries of one program are named: ".NAME.TAG-TOKEN-SERIAL.tmp" beside the file NAME that they become.
/// The tag tells the program's files from anybody else's; the token, drawn at random for each set, keeps them apart
/// from those of every other run, also one in another process namespace or on another host.
class TemporaryNames {
public:
    explicit TemporaryNames(std::string tag);

    /// A new name for a temporary of `name`, cut so that it fits into `longest` bytes. A cut never splits a character
    /// of several bytes.
    [[nodiscard]] std::string make(std::string_view name, size_t longest);
    /// Whether `name` is a temporary of this program, of any run.
    [[nodiscard]] bool matches(std::string_view name) const;
    /// The number of the process that made `name`, if an older version of the program made it: those named their
    /// temporaries by their process, and held no lock on them. A number too long to read comes back as the largest.
    [[nodiscard]] std::optional<uintmax_t> olderProcess(std::string_view name) const;
    /// The name under which `temporary`, a name that `matches`, is kept for the user where it may hold the only copy of
    /// a content: shown in its folder, and ending so that no clean-up of temporaries takes it. Of the temporary's
    /// length, so that it fits where that did, and the same for the same temporary, so that a run that finds it gone
    /// finds where.
    [[nodiscard]] static std::string keptName(std::string_view temporary);

private:
    [[nodiscard]] std::optional<std::string_view> tokenOf(std::string_view name) const;

    std::string m_tag;
    std::string m_token;
    unsigned m_next = 0;
};

/// The longest name of a file in `folder`, which must exist: what `TemporaryNames::make` may fill.
[[nodiscard]] size_t longestName(const std::filesystem::path& folder);

/// Creates a new file for `name` in `folder` under a fresh name of `names` that fits into `longest` bytes, open for
/// reading and writing, and lists it in `removals` as it comes to be, so that no signal leaves it behind. A name that
/// another file has taken is passed over. Returns its descriptor and sets `made`, or returns -1 with errno set.
[[nodiscard]] int createTemporary(const std::filesystem::path& folder, std::string_view name, size_t longest,
                                  TemporaryNames& names, mode_t mode, RemovalList& removals,
                                  std::filesystem::path& made);

} // namespace tsvl::utils
