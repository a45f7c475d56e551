#include "tsvl/files/FilePlaces.h"

#include "tsvl/files/HeldStreams.h"

#include <algorithm>
#include <string_view>

namespace tsvl::utils {

namespace fs = std::filesystem;

namespace {

/// Links followed on the way to one file, as the system allows.
constexpr int MAX_LINKS = 40;

/// The names of `path` after its root, as its iterator gives them but without the empty one of a trailing "/".
std::vector<std::string> componentsOf(const fs::path& path) {
    std::vector<std::string> components;
    const std::string_view text = path.native();
    for (size_t start = 0; start < text.size();) {
        const size_t end = std::min(text.find('/', start), text.size());
        if (end > start)
            components.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return components;
}

/// Takes a walk that stands at `done`, having followed `links`, on through `name` as writing there would.
void walkOn(fs::path& done, int& links, const std::string& name) {
    std::vector<std::string> todo;
    todo.push_back(name);
    while (!todo.empty()) {
        const std::string component = std::move(todo.back());
        todo.pop_back();
        if (component == ".")
            continue;
        if (component == "..") {
            done = done.parent_path();
            continue;
        }
        fs::path next = done / component;
        struct stat status {};
        if (heldStreamNumber(next) || lstat(next.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            done = std::move(next);
            continue;
        }
        std::error_code error;
        const fs::path target = fs::read_symlink(next, error);
        if (error || ++links > MAX_LINKS) {
            // The system refuses it as well, at the latest when the file is opened.
            done = std::move(next);
            continue;
        }
        if (target.is_absolute())
            done = target.root_path();
        std::vector<std::string> more = componentsOf(target);
        todo.insert(todo.end(), more.rbegin(), more.rend());
    }
}

} // namespace

FolderPlaces::Walk FolderPlaces::walkTo(const fs::path& root, const std::vector<std::string>& names, size_t count) {
    if (count == 0)
        return Walk{root};
    std::string key = root.string();
    for (size_t i = 0; i < count; ++i) {
        if (!key.ends_with('/'))
            key += '/';
        key += names[i];
    }
    if (const auto known = m_walks.find(key); known != m_walks.end())
        return known->second;
    // A walk along a folder passes through its parent and stands, there, where the parent's own walk ends.
    Walk walk = walkTo(root, names, count - 1);
    walkOn(walk.done, walk.links, names[count - 1]);
    m_walks.emplace(std::move(key), walk);
    return walk;
}

fs::path FolderPlaces::finalPlace(const fs::path& path) {
    const fs::path whole = fs::absolute(path.empty() ? "." : path);
    const std::vector<std::string> names = componentsOf(whole);
    if (names.empty())
        return whole.root_path();
    Walk walk = walkTo(whole.root_path(), names, names.size() - 1);
    walkOn(walk.done, walk.links, names.back());
    return std::move(walk.done);
}

std::string FolderPlaces::fileIdentity(const fs::path& path) {
    return identityOfPlace(finalPlace(path));
}

fs::path finalPlace(const fs::path& path) {
    return FolderPlaces().finalPlace(path);
}

fs::path weaklyCanonicalOrAbsolute(const fs::path& path) {
    fs::path whole = fs::absolute(path);
    std::error_code error;
    fs::path resolved = fs::weakly_canonical(whole, error);
    return error ? whole : resolved;
}

std::string identityOfPlace(const fs::path& place) {
    // A file that is there is known by its inode, which also catches hard links.
    struct stat status {};
    if (stat(place.c_str(), &status) == 0)
        return "inode " + std::to_string(status.st_dev) + ':' + std::to_string(status.st_ino);
    return "path " + place.string();
}

std::string fileIdentity(const fs::path& path) {
    return identityOfPlace(finalPlace(path));
}

bool isSameFile(const fs::path& a, const fs::path& b) {
    return fileIdentity(a) == fileIdentity(b);
}

} // namespace tsvl::utils
