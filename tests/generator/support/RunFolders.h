#pragma once

#include "support/Files.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace tsvl::test {

/// How often `part` stands in `text`, without overlaps.
[[nodiscard]] size_t countOf(std::string_view text, std::string_view part);

/// The renames onto outputs that the stand-in told of in `errors`.
[[nodiscard]] size_t renamesOntoOutputsIn(const std::string& errors);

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
    /// As SIGKILL ends a run: the lock goes, and the file stays.
    void abandon();

private:
    std::filesystem::path m_file;
    int m_fd = -1;
};

/// How a test starts the program, beyond its folder, its arguments and where its standard error goes.
struct Start {
    /// Where its standard output goes: this descriptor, or the file `outputFile` if none.
    int output = -1;
    std::filesystem::path outputFile = "/dev/null";
    /// A signal that the program finds ignored when it starts, as under nohup; 0 for none.
    int ignored = 0;
    /// Its environment, or that of this process if empty.
    std::vector<std::string> environment{};
    /// The command that starts it, with its own arguments, such as one of `runAs`; none if empty.
    std::vector<std::string> through{};
};

/// Members of a team that no account of the system belongs to, so that handing files to them touches nobody's.
inline constexpr uid_t RUNNER = 4242;
inline constexpr uid_t COLLEAGUE = 4343;
inline constexpr gid_t TEAM = 5000;

/// The numbers of the user `name`, if there is one.
[[nodiscard]] std::optional<std::pair<uid_t, gid_t>> user(const char* name);

/// What `probe` printed if it failed: why a test cannot make its case here.
[[nodiscard]] std::optional<std::string> refusal(const std::vector<std::string>& probe);

/// Why the file system of the test folders keeps no attribute `flag` of `chattr`, such as "i" or "a", if it keeps none.
[[nodiscard]] std::optional<std::string> whyNoAttribute(const std::string& flag);

/// Sets the attribute `flag` of `chattr` on a path while it lives.
class Attribute {
public:
    Attribute(std::filesystem::path path, std::string flag);
    ~Attribute();
    Attribute(const Attribute&) = delete;
    Attribute& operator=(const Attribute&) = delete;

    /// Whether it was set.
    [[nodiscard]] bool held() const { return m_held; }

private:
    std::filesystem::path m_path;
    std::string m_flag;
    bool m_held = false;
};

/// The start of a command that runs as `runner`, with the groups `groups` or none of this process's.
[[nodiscard]] std::vector<std::string> runAs(const std::pair<uid_t, gid_t>& runner, const std::string& groups = "");

/// Starts the program in `work` with its standard error into `errors`, and no core dump. The signals that end a run
/// have their default action, and none is blocked, as in a job of a shell's foreground: a background job, as CI starts
/// tests in, has SIGINT ignored, which the program keeps.
[[nodiscard]] pid_t startProgram(const std::filesystem::path& work, std::vector<std::string> arguments,
                                 const std::filesystem::path& errors, const Start& how = {});

/// Waits for `child`: its exit code, or 128 plus the number of the signal that ended it.
[[nodiscard]] int waitFor(pid_t child);
/// Waits for `child`: its status, as waitpid() tells it, for `resultOf`.
[[nodiscard]] int waitForStatus(pid_t child);

/// Waits until `child` stops itself, as the stand-in's stop-… behaviours make it: true then, and false where it ends
/// instead, its status, as waitpid() tells it, then in `ended` if given.
[[nodiscard]] bool stops(pid_t child, int* ended = nullptr);

/// Mounts of this process alone, which its runs share and which go when it ends: 0, or why it cannot have them.
[[nodiscard]] int privateMounts();

} // namespace tsvl::test
