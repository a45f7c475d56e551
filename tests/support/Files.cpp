/*
 * Gives tests folders and descriptors that clean up after themselves, and a way to compare
 * folders. fingerprint turns a tree into a map from path to content, and differences sets two such
 * maps side by side.
 */
#include "support/Files.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <system_error>
#include <unistd.h>

namespace tsvl::test {

TempDir::TempDir(const std::filesystem::path& parent) {
    // mkdtemp writes the name it chose over the X's, in place.
    std::string pattern = parent / "vigil-test-XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create " + pattern);
    m_path = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // With an error code it does not throw for a failed removal, which a destructor must not do.
    remove_all(m_path, ignored);
}

Opened::Opened(const std::filesystem::path& file, int flags) : m_fd(::open(file.c_str(), flags | O_CLOEXEC, 0666)) {
    if (m_fd < 0)
        throw std::system_error(errno, std::generic_category(), file.string());
}

Opened::~Opened() {
    ::close(m_fd);
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read " + path.string());
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

Fingerprint fingerprint(const std::filesystem::path& directory) {
    Fingerprint entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
        std::string& what = entries[entry.path().lexically_relative(directory)];
        // Asked first, because is_directory follows links and would take a link to a folder for a
        // folder.
        if (entry.is_symlink())
            what = "link to " + read_symlink(entry.path()).string();
        else if (entry.is_directory())
            what = "folder";
        else
            what = readFile(entry.path());
    }
    return entries;
}

// From {a: 1, b: 2} to {b: 3, c: 4} it gives "a: gone", "b: changed" and "c: new".
std::vector<std::string> differences(const Fingerprint& before, const Fingerprint& after) {
    std::vector<std::string> found;
    for (const auto& [path, what] : before)
        if (const auto now = after.find(path); now == after.end())
            found.push_back(path + ": gone");
        else if (now->second != what)
            found.push_back(path + ": changed");
    for (const auto& [path, what] : after)
        if (!before.contains(path))
            found.push_back(path + ": new");
    return found;
}

std::filesystem::path projectFile(const std::filesystem::path& relative) {
    return PROJECT_ROOT / relative;
}

} // namespace tsvl::test
