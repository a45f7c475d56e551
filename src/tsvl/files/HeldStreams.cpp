#include "tsvl/files/HeldStreams.h"

#include <algorithm>
#include <string>
#include <unistd.h>
#include <vector>

namespace tsvl::utils {

namespace fs = std::filesystem;

namespace {

bool isNumber(std::string_view text) {
    return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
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
    std::vector<std::string> parts;
    for (const fs::path& component : path.relative_path())
        if (!component.empty())
            parts.push_back(component.string());
    if (parts.size() < 4 || parts[0] != "proc" || parts[1] != ownProcess())
        return std::nullopt;
    const bool ofTask = parts.size() == 6 && parts[2] == "task" && isNumber(parts[3]) && parts[4] == "fd";
    const bool ofProcess = parts.size() == 4 && parts[2] == "fd";
    if ((!ofTask && !ofProcess) || !isNumber(parts.back()) || parts.back().size() > 9)
        return std::nullopt;
    return std::stoi(parts.back());
}

} // namespace tsvl::utils
