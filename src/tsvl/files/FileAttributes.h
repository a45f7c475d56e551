#pragma once

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace tsvl::utils {

/// Something of a replaced file that the file in its place could not be given, and why.
struct NotKept {
    /// As a message names it, escaped: "the group 'staff'", "the extended attribute 'user.origin'".
    std::string what;
    int error = 0;
};

/// Gives the file open as `to` what the regular file open as `from`, of `status`, has, as far as the user may set it:
/// its group, its extended attributes, the access list among them, as they are, and its
/// mode. `from` may be open with O_PATH, for a file that the user may write but not read. What the new file has that
/// the earlier one has not, such as the access list that its folder gives each new file, stays. Returns what could not
/// be given; a file system that keeps no extended attributes has none to lose.
[[nodiscard]] std::vector<NotKept> copyAttributes(int from, const struct stat& status, int to);

/// What the files of a set could not keep of those that they replaced, gathered to be told in one line.
class LostAttributes {
public:
    /// `file` as the user named it.
    void add(const std::filesystem::path& file, const std::vector<NotKept>& lost);
    void add(const LostAttributes& other);
    [[nodiscard]] bool empty() const { return m_items.empty(); }
    /// Each thing once, with the first file that lost it and how many others did, and only the first few things, so
    /// that the line stays readable: "the group 'staff' of 'vhdl/a.vhd' and of 82 other files (Operation not
    /// permitted)". Names are escaped.
    [[nodiscard]] std::string describe() const;

private:
    struct Item {
        std::string what;
        int error;
        std::string firstFile;
        size_t files;
    };
    /// Counts the files of a thing already named with it; names any other after those.
    void merge(const Item& item);

    std::vector<Item> m_items;
};

} // namespace tsvl::utils
