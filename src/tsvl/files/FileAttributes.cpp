#include "tsvl/files/FileAttributes.h"

#include "tsvl/files/FileError.h"
#include "tsvl/utils/Text.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <sys/xattr.h>
#include <system_error>
#include <unistd.h>

namespace tsvl::utils {

namespace {

constexpr const char* ACCESS_LIST = "system.posix_acl_access";
/// Things that one line names before it only counts the others.
constexpr size_t NAMED_AT_MOST = 4;
/// Reads of a list or a value that another process keeps growing between the query of its size and the read.
constexpr int READS = 8;

/// The extended attributes of a file through its descriptor, or through the descriptor's entry in /proc for one open
/// with O_PATH, which the calls on descriptors refuse.
class AttributeSource {
public:
    explicit AttributeSource(int fd) : m_fd(fd) {
        const int flags = fcntl(fd, F_GETFL);
        if (flags >= 0 && (flags & O_PATH) != 0)
            m_path = "/proc/self/fd/" + std::to_string(fd);
    }

    [[nodiscard]] ssize_t list(char* names, size_t size) const {
        return m_path.empty() ? flistxattr(m_fd, names, size) : listxattr(m_path.c_str(), names, size);
    }
    [[nodiscard]] ssize_t get(const char* name, char* value, size_t size) const {
        return m_path.empty() ? fgetxattr(m_fd, name, value, size) : getxattr(m_path.c_str(), name, value, size);
    }

private:
    int m_fd;
    std::string m_path;
};

/// Fills `into` by `read`, called as the xattr calls are: first for the size, then for the bytes. Returns 0 or the
/// error.
template<class Read>
int readWhole(const Read& read, std::string& into) {
    for (int attempt = 0; attempt < READS; ++attempt) {
        const ssize_t size = read(nullptr, 0);
        if (size < 0)
            return errno;
        into.assign(size_t(size), '\0');
        // A second call with no room would return the size again, not bytes.
        if (into.empty())
            return 0;
        const ssize_t got = read(into.data(), into.size());
        if (got >= 0) {
            into.resize(size_t(got));
            return 0;
        }
        if (errno != ERANGE)
            return errno;
    }
    return ERANGE;
}

std::string nameOfAttribute(const std::string& name) {
    return name == ACCESS_LIST ? "the access list" : "the extended attribute '" + printable(name) + "'";
}

std::string nameOfGroup(gid_t group) {
    const struct group* entry = getgrgid(group);
    return "the group '" + (entry ? printable(entry->gr_name) : std::to_string(group)) + "'";
}

/// `what`, with the error of the call that just failed, which naming it may overwrite.
void addFailure(std::vector<NotKept>& lost, const std::function<std::string()>& what) {
    const int error = errno;
    lost.push_back({what(), error});
}

void copyExtendedAttributes(const AttributeSource& from, int to, std::vector<NotKept>& lost) {
    std::string names;
    if (const int error = readWhole([&](char* buffer, size_t size) { return from.list(buffer, size); }, names);
        error != 0) {
        if (error != ENOTSUP)
            lost.push_back({"the extended attributes", error});
        return;
    }
    for (size_t at = 0; at < names.size(); at = names.find('\0', at) + 1) {
        const std::string name = names.c_str() + at;
        if (name.empty())
            continue;
        std::string value;
        if (const int error =
                readWhole([&](char* buffer, size_t size) { return from.get(name.c_str(), buffer, size); }, value);
            error != 0) {
            // Removed since the list was read: then it is not there to keep.
            if (error != ENODATA)
                lost.push_back({nameOfAttribute(name), error});
            continue;
        }
        // One that the new file already has, such as a label that the system gives each file, needs no right to set.
        std::string present;
        if (readWhole([&](char* buffer, size_t size) { return fgetxattr(to, name.c_str(), buffer, size); }, present) ==
                0 &&
            present == value)
            continue;
        if (fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0)
            addFailure(lost, [&] { return nameOfAttribute(name); });
    }
}

} // namespace

std::vector<NotKept> copyAttributes(int from, const struct stat& status, int to) {
    std::vector<NotKept> lost;
    struct stat own {};
    if (fstat(to, &own) != 0) {
        own.st_uid = uid_t(-1);
        own.st_gid = gid_t(-1);
    }
    // A change of group clears the set-user-ID bit, which the mode then gives back.
    if (own.st_gid != status.st_gid && fchown(to, uid_t(-1), status.st_gid) != 0)
        addFailure(lost, [&] { return nameOfGroup(status.st_gid); });
    copyExtendedAttributes(AttributeSource(from), to, lost);
    // After the access list, whose mask is the mode's group bits: both say the same, but only the mode has the set-ID
    // and sticky bits, which setting a list may clear.
    const mode_t mode = status.st_mode & 07777;
    // One that the new file already has needs no right to set: as on a file system that shows every file alike, and
    // may refuse any change of a mode.
    struct stat now {};
    if ((fstat(to, &now) != 0 || (now.st_mode & 07777) != mode) && fchmod(to, mode) != 0)
        addFailure(lost, [&] {
            char octal[8];
            std::snprintf(octal, sizeof octal, "%04o", unsigned(mode));
            return std::string("the mode ") + octal;
        });
    return lost;
}

void LostAttributes::add(const std::filesystem::path& file, const std::vector<NotKept>& lost) {
    for (const NotKept& one : lost)
        merge({one.what, one.error, file.string(), 1});
}

void LostAttributes::add(const LostAttributes& other) {
    for (const Item& item : other.m_items)
        merge(item);
}

void LostAttributes::merge(const Item& item) {
    const auto known = std::ranges::find(m_items, item.what, &Item::what);
    if (known != m_items.end())
        known->files += item.files;
    else
        m_items.push_back(item);
}

std::string LostAttributes::describe() const {
    std::string text;
    const size_t named = std::min(m_items.size(), NAMED_AT_MOST);
    for (size_t i = 0; i < named; ++i) {
        const Item& item = m_items[i];
        if (i > 0)
            text += "; ";
        text += item.what + " of '" + printable(item.firstFile) + "'";
        if (item.files > 1)
            text += " and of " + std::to_string(item.files - 1) + (item.files == 2 ? " other file" : " other files");
        text += " (" + systemReason(item.error) + ')';
    }
    if (m_items.size() > named)
        text += "; and " + std::to_string(m_items.size() - named) + " more";
    return text;
}

} // namespace tsvl::utils
