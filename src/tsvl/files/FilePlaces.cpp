#include "tsvl/files/FilePlaces.h"

#include "tsvl/files/HeldStreams.h"

#include <algorithm>
#include <vector>

namespace tsvl::utils {

namespace fs = std::filesystem;

namespace {

/// Links followed on the way to one file, as the system allows.
constexpr int MAX_LINKS = 40;

std::vector<std::string> componentsOf(const fs::path& path) {
    std::vector<std::string> components;
    for (const fs::path& component : path.relative_path())
        if (!component.empty())
            components.push_back(component.string());
    return components;
}

} // namespace

fs::path finalPlace(const fs::path& path) {
    const fs::path whole = fs::absolute(path.empty() ? "." : path);
    std::vector<std::string> todo = componentsOf(whole);
    std::ranges::reverse(todo);
    fs::path done = whole.root_path();
    int links = 0;
    while (!todo.empty()) {
        const std::string component = std::move(todo.back());
        todo.pop_back();
        if (component == ".")
            continue;
        if (component == "..") {
            done = done.parent_path();
            continue;
        }
        const fs::path next = done / component;
        struct stat status {};
        if (heldStreamNumber(next) || lstat(next.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            done = next;
            continue;
        }
        std::error_code error;
        const fs::path target = fs::read_symlink(next, error);
        if (error || ++links > MAX_LINKS) {
            // The system refuses it as well, at the latest when the file is opened.
            done = next;
            continue;
        }
        if (target.is_absolute())
            done = target.root_path();
        std::vector<std::string> more = componentsOf(target);
        todo.insert(todo.end(), more.rbegin(), more.rend());
    }
    return done;
}

fs::path weaklyCanonicalOrAbsolute(const fs::path& path) {
    fs::path whole = fs::absolute(path);
    std::error_code error;
    fs::path resolved = fs::weakly_canonical(whole, error);
    return error ? whole : resolved;
}

std::string fileIdentity(const fs::path& path) {
    const fs::path resolved = finalPlace(path);
    // A file that is there is known by its inode, which also catches hard links.
    struct stat status {};
    if (stat(resolved.c_str(), &status) == 0)
        return "inode " + std::to_string(status.st_dev) + ':' + std::to_string(status.st_ino);
    return "path " + resolved.string();
}

bool isSameFile(const fs::path& a, const fs::path& b) {
    return fileIdentity(a) == fileIdentity(b);
}

} // namespace tsvl::utils
