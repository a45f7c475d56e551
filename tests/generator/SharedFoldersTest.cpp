#include "generator/support/GeneratorRun.h"
#include "tsvl/files/OutputFile.h"

#include <gmock/gmock.h>

#include <optional>
#include <pwd.h>
#include <unistd.h>

namespace tsvl::test {
namespace {

using namespace testing;
namespace fs = std::filesystem;

/// A whole run whose testbenches have a folder of their own, short enough to repeat.
constexpr std::string_view EARLIER = "synthesis_tool: ghdl\nvhdl: {testbench_path: testbench/}\n"
                                     "fuzzing_test: {num_batches: 1, num_cycles_per_batch: 64}\n";
/// Another core, which differs from the earlier one in each of its files.
const std::string LATER = std::string(EARLIER) + "instance: {/: {connection_addr_width: 3}}\n";

/// A file of the run in the middle of the order in which its files are put in place: the waveforms come before it.
constexpr const char* MIDDLE = "vhdl/DavuRaviraVevo.vhd";

/// A folder that holds the files of a whole run of the earlier configuration, and the later one as "later.yaml".
class EarlierRun : public TempDir {
public:
    EarlierRun() {
        utils::writeFile(*this / "earlier.yaml", EARLIER);
        utils::writeFile(*this / "later.yaml", LATER);
        const CommandResult run = runCommand({generatorProgram(), "earlier.yaml"}, path());
        EXPECT_EQ(run.exitCode, 0) << run.err;
    }
};

/// The later run, started through `prefix` in `work`, fails naming `file` and `reason`, and leaves every file in the
/// folder as it was: those it had put in place give them back, and it leaves no temporary.
void expectAllOrNothing(const EarlierRun& work, const std::vector<std::string>& prefix, const std::string& file,
                        const std::string& reason, const Fingerprint& before) {
    std::vector<std::string> command = prefix;
    command.push_back(generatorProgram());
    command.push_back("later.yaml");
    const CommandResult run = runCommand(command, work.path());
    EXPECT_EQ(run.exitCode, 1) << file << '\n' << run.err;
    EXPECT_TRUE(failedWith(run, {file, reason})) << file;
    EXPECT_THAT(differences(before, fingerprint(work.path())), IsEmpty()) << file << '\n' << run.err;
}

/// What `probe` printed if it failed: why a test cannot make its case here.
std::optional<std::string> refusal(const std::vector<std::string>& probe) {
    try {
        const CommandResult result = runCommand(probe);
        if (result.exitCode == 0)
            return std::nullopt;
        return result.output();
    } catch (const std::exception& error) {
        return error.what();
    }
}

TEST(SharedFolders, KeepEveryEarlierFileWhenABindMountedOneCannotBeReplaced) {
    if (const auto refused = refusal({"unshare", "-m", "mount", "--bind", "/dev/null", "/dev/null"}))
        GTEST_SKIP() << "this test cannot mount a file over another: " << *refused;
    // From the folder's own file system, which only the rename finds busy, and from another, which the check before
    // the renames finds.
    for (const bool otherFileSystem : {false, true}) {
        const EarlierRun work;
        fs::path bound = work / "bound";
        if (otherFileSystem) {
            std::string pattern = "/dev/shm/vigil-test-XXXXXX";
            const int fd = mkstemp(pattern.data());
            ASSERT_GE(fd, 0) << "cannot create a file in /dev/shm";
            close(fd);
            bound = pattern;
        }
        utils::writeFile(bound, "bound\n");
        const Fingerprint before = fingerprint(work.path());
        expectAllOrNothing(
            work,
            {"unshare", "-m", "sh", "-c", "mount --bind '" + bound.string() + "' " + MIDDLE + R"( && exec "$0" "$@")"},
            MIDDLE, "Device or resource busy", before);
        if (otherFileSystem) {
            EXPECT_EQ(readFile(bound), "bound\n");
            fs::remove(bound);
        }
    }
}

/// Sets the attribute `flag` of `chattr` on a path while it lives.
class Attribute {
public:
    Attribute(fs::path path, std::string flag) : m_path(std::move(path)), m_flag(std::move(flag)) {
        const CommandResult set = runCommand({"chattr", '+' + m_flag, m_path});
        EXPECT_EQ(set.exitCode, 0) << set.err;
    }
    ~Attribute() { (void)runCommand({"chattr", '-' + m_flag, m_path}); }
    Attribute(const Attribute&) = delete;
    Attribute& operator=(const Attribute&) = delete;

private:
    fs::path m_path;
    std::string m_flag;
};

TEST(SharedFolders, KeepEveryEarlierFileWhenOneOrItsFolderIsImmutableOrAppendOnly) {
    {
        const TempDir probe;
        utils::writeFile(probe / "probe", "");
        if (const auto refused = refusal({"chattr", "+a", (probe / "probe").string()}))
            GTEST_SKIP() << "the file system of the test folders keeps no attribute such as append-only: " << *refused;
        (void)runCommand({"chattr", "-a", (probe / "probe").string()});
    }
    struct Case {
        const char* path;
        const char* flag;
        /// What the error names.
        const char* file;
    };
    const Case cases[] = {
        {MIDDLE, "i", MIDDLE},
        {MIDDLE, "a", MIDDLE},
        {"doc", "i", "doc/"},
        {"doc", "a", "doc/"},
    };
    for (const auto& [path, flag, file] : cases) {
        const EarlierRun work;
        const Fingerprint before = fingerprint(work.path());
        const Attribute attribute(work / path, flag);
        expectAllOrNothing(work, {}, file, "Operation not permitted", before);
    }
}

/// The numbers of the user `name`, if there is one.
std::optional<std::pair<uid_t, gid_t>> user(const char* name) {
    // Each look-up overwrites the last one's answer.
    const passwd* entry = getpwnam(name);
    return entry ? std::optional(std::pair(entry->pw_uid, entry->pw_gid)) : std::nullopt;
}

/// The start of a command that runs as `runner`, with none of this process's groups.
std::vector<std::string> runAs(const std::pair<uid_t, gid_t>& runner) {
    return {"setpriv", "--reuid=" + std::to_string(runner.first), "--regid=" + std::to_string(runner.second),
            "--clear-groups"};
}

/// Lets everybody write every file and folder below `work`, as in a shared project folder.
void shareWithEverybody(const fs::path& work) {
    for (const auto& entry : fs::recursive_directory_iterator(work))
        fs::permissions(entry.path(), entry.is_directory() ? fs::perms::all : fs::perms(0666));
    fs::permissions(work, fs::perms::all);
}

TEST(SharedFolders, KeepEveryEarlierFileWhenAStickyFolderHoldsFilesOfAnotherUser) {
    const auto owner = user("nobody");
    const auto runner = user("daemon");
    if (geteuid() != 0 || !owner || !runner)
        GTEST_SKIP() << "this test needs to be root and the users nobody and daemon, to give a folder to one and run "
                        "the program as the other";
    const auto [ownerUid, ownerGid] = *owner;
    // The pages, which come last, and the testbenches, which come after the design.
    for (const auto& [folder, file] : {std::pair{"doc", "doc/index.html"}, {"testbench", "testbench/TB_"}}) {
        const EarlierRun work;
        // Only the sticky folder keeps its files to their owner.
        shareWithEverybody(work.path());
        for (const auto& entry : fs::recursive_directory_iterator(work / folder))
            ASSERT_EQ(lchown(entry.path().c_str(), ownerUid, ownerGid), 0);
        ASSERT_EQ(chown((work / folder).c_str(), ownerUid, ownerGid), 0);
        fs::permissions(work / folder, fs::perms::all | fs::perms::sticky_bit);
        const Fingerprint before = fingerprint(work.path());
        expectAllOrNothing(work, runAs(*runner), file, "Operation not permitted", before);
    }
}

TEST(SharedFolders, NameTheOwnerOfALockFileThatTheRunCannotOpen) {
    const auto runner = user("daemon");
    if (geteuid() != 0 || !user("nobody") || !runner)
        GTEST_SKIP() << "this test needs to be root and the users nobody and daemon, to leave a lock file of one "
                        "and run the program as the other";
    struct Case {
        const char* owner;
        uid_t uid;
        /// What the error says of its owner; none if the run goes on.
        std::string named;
        fs::perms mode = fs::perms(0644);
    };
    const uid_t nobody = user("nobody")->first;
    // A number that no user has: only its number can name it.
    uid_t nameless = 64000;
    while (getpwuid(nameless))
        ++nameless;
    const Case cases[] = {
        {"nobody", nobody, "the user 'nobody' (uid " + std::to_string(nobody) + ")"},
        {"nameless", nameless, "the user of uid " + std::to_string(nameless)},
        // As a run leaves it after SIGKILL: whoever may write into the folder may take its lock.
        {"nobody, writable by all", nobody, "", fs::perms(0666)},
    };
    for (const Case& test : cases) {
        const EarlierRun work;
        shareWithEverybody(work.path());
        const fs::path lock = work / "vhdl/.vigil-gen.lock";
        utils::writeFile(lock, "");
        ASSERT_EQ(chown(lock.c_str(), test.uid, test.uid), 0);
        fs::permissions(lock, test.mode);
        const Fingerprint before = fingerprint(work.path());
        if (test.named.empty()) {
            std::vector<std::string> command = runAs(*runner);
            command.push_back(generatorProgram());
            command.push_back("later.yaml");
            EXPECT_TRUE(succeeded(runCommand(command, work.path()))) << test.owner;
            continue;
        }
        const std::string advice =
            "it belongs to " + test.named + ", and may be removed once no run into the folder is under way";
        expectAllOrNothing(work, runAs(*runner), "'" + lock.string() + "': Permission denied", advice, before);
    }
}

} // namespace
} // namespace tsvl::test
