#pragma once

#include <filesystem>
#include <optional>

namespace tsvl::utils {

/// The number N if `path` is "/proc/PID/fd/N" or "/proc/PID/task/TID/fd/N" of this process: a stream that it holds,
/// whose link leads to what the stream leads to, not to a file that could be replaced.
[[nodiscard]] std::optional<int> heldStreamNumber(const std::filesystem::path& path);

/// The process as the mounted /proc numbers it, which in another process namespace is not what getpid() says.
[[nodiscard]] const std::string& ownProcess();

} // namespace tsvl::utils
