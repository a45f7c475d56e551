#pragma once

#include <filesystem>
#include <optional>

namespace tsvl::utils {

/// The number N if `path` is "/proc/PID/fd/N" or "/proc/PID/task/TID/fd/N" of this process: a stream that it holds,
/// whose link leads to what the stream leads to, not to a file that could be replaced.
[[nodiscard]] std::optional<int> heldStreamNumber(const std::filesystem::path& path);

/// The process as the mounted /proc numbers it, which in another process namespace is not what getpid() says.
[[nodiscard]] const std::string& ownProcess();

/// Opens /dev/null onto each of the standard streams that is closed, then notes the streams held. A program calls it
/// before it opens anything: otherwise its first files take the numbers of the closed streams, and receive what it
/// prints. Throws if /dev/null cannot be opened.
void openStandardStreams();

/// Notes the streams that the process holds, unless that was done: an output may name only those. A library used on
/// its own, without `openStandardStreams`, takes the note at its first use.
void noteHeldStreams();

/// Whether the process held stream `number` when the note was taken. Any stream opened since is one of its own files.
[[nodiscard]] bool wasHeldAtStart(int number);

} // namespace tsvl::utils
