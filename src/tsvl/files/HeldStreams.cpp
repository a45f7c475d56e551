#include "tsvl/files/HeldStreams.h"

#include "tsvl/files/FileError.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace tsvl::utils {

namespace fs = std::filesystem;

namespace {

bool isNumber(std::string_view text) {
    return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

/// The descriptor that `name`, a name in a folder "fd" of /proc, numbers; none that an int cannot hold.
std::optional<int> descriptorNumber(const std::string& name) {
    if (!isNumber(name) || name.size() > 9)
        return std::nullopt;
    return std::stoi(name);
}

} // namespace

const std::string& ownProcess() {
    static const std::string own = [] {
        std::error_code error;
        const fs::path self = fs::read_symlink("/proc/self", error);
        return error ? std::to_string(getpid()) : self.string();
    }();
    return own;
}

std::optional<int> heldStreamNumber(const fs::path& path) {
    // Most paths are told apart by their first name alone, without taking them apart.
    const std::string_view whole = path.native();
    if (!whole.substr(std::min(whole.find_first_not_of('/'), whole.size())).starts_with("proc/"))
        return std::nullopt;
    std::vector<std::string> parts;
    for (const fs::path& component : path.relative_path())
        if (!component.empty())
            parts.push_back(component.string());
    if (parts.size() < 4 || parts[0] != "proc" || parts[1] != ownProcess())
        return std::nullopt;
    const bool ofTask = parts.size() == 6 && parts[2] == "task" && isNumber(parts[3]) && parts[4] == "fd";
    const bool ofProcess = parts.size() == 4 && parts[2] == "fd";
    if (!ofTask && !ofProcess)
        return std::nullopt;
    return descriptorNumber(parts.back());
}

namespace {

std::set<int> openDescriptors() {
    std::set<int> open;
    if (DIR* listing = opendir("/proc/self/fd")) {
        while (const dirent* entry = readdir(listing))
            if (const auto number = descriptorNumber(entry->d_name))
                open.insert(*number);
        open.erase(dirfd(listing));
        closedir(listing);
        return open;
    }
    // Without /proc, no path names a held stream anyway; the note stays honest all the same.
    const long limit = std::min(sysconf(_SC_OPEN_MAX), 65536L);
    for (int fd = 0; fd < limit; ++fd)
        if (fcntl(fd, F_GETFD) != -1)
            open.insert(fd);
    return open;
}

const std::set<int>& heldAtStart() {
    static const std::set<int> held = openDescriptors();
    return held;
}

} // namespace

void openStandardStreams() {
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lowest free number is this one, since the lower ones are open by now.
        const int null = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (null < 0)
            throw std::runtime_error("cannot open '/dev/null' for a closed standard stream: " + systemReason(errno));
        if (null != fd) {
            dup2(null, fd);
            ::close(null);
        }
    }
    noteHeldStreams();
}

void noteHeldStreams() {
    (void)heldAtStart();
}

bool wasHeldAtStart(int number) {
    return heldAtStart().contains(number);
}

} // namespace tsvl::utils
