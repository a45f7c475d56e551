#pragma once

#include "support/Files.h"

#include <chrono>
#include <filesystem>
#include <string_view>

namespace tsvl::test {

/// Whether `path` names a temporary that a run of the program makes beside one of its files.
[[nodiscard]] bool isTemporary(const std::filesystem::path& path);

/// `entries` without what differs between two runs of one configuration: the vectors and the waveforms of the
/// fuzzing, which draws new seeds, and the date of each waveform.
[[nodiscard]] Fingerprint withoutSeeds(Fingerprint entries);

/// The lock that another run holds on a folder while it puts its files there, through the folder's lock file, as NFS
/// allows too. A run of the program waits for it.
class AnotherRunsLock {
public:
    explicit AnotherRunsLock(const std::filesystem::path& folder);
    ~AnotherRunsLock() { release(); }
    AnotherRunsLock(const AnotherRunsLock&) = delete;
    AnotherRunsLock& operator=(const AnotherRunsLock&) = delete;

    [[nodiscard]] bool held() const { return m_fd >= 0; }
    /// As a run releases it: the file goes first, so that a run that waits takes the lock of a new one.
    void release();

private:
    std::filesystem::path m_file;
    int m_fd = -1;
};

/// Waits until `file` holds `text`, for `limit` at the most.
void waitForText(const std::filesystem::path& file, std::string_view text, std::chrono::seconds limit);

} // namespace tsvl::test
