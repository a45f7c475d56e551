#include "generator/support/GeneratorRun.h"
#include "generator/support/RunFolders.h"
#include "tsvl/files/OutputFile.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <cstring>
#include <grp.h>
#include <optional>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/xattr.h>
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

/// Runs the program with `arguments` in `work`, started through `prefix`.
CommandResult runThrough(const std::vector<std::string>& prefix, const EarlierRun& work,
                         const std::vector<std::string>& arguments = {"later.yaml"}) {
    std::vector<std::string> command = prefix;
    command.push_back(generatorProgram());
    command.insert(command.end(), arguments.begin(), arguments.end());
    return runCommand(command, work.path());
}

/// The words that start the program after `prefix` on the stand-in file system, which tells of each rename onto an
/// output.
std::vector<std::string> countingRenames(std::vector<std::string> prefix) {
    const char* sanitizer = getenv("ASAN_OPTIONS");
    prefix.insert(prefix.end(),
                  {"env", std::string("LD_PRELOAD=") + FILE_SYSTEM_STANDIN, "STANDIN=log-renames",
                   "ASAN_OPTIONS=" + std::string(sanitizer ? sanitizer : "") + ":verify_asan_link_order=0"});
    return prefix;
}

/// The later run, started through `prefix` in `work`, fails naming `file` and `reason`, and leaves every file in the
/// folder as it was: those it had put in place give them back, and it leaves no temporary. With `checked`, what stops
/// it is found before its first rename onto an output.
void expectAllOrNothing(const EarlierRun& work, const std::vector<std::string>& prefix, const std::string& file,
                        const std::string& reason, const Fingerprint& before, bool checked = true) {
    const CommandResult run = runThrough(countingRenames(prefix), work);
    EXPECT_EQ(run.exitCode, 1) << file << '\n' << run.err;
    EXPECT_TRUE(failedWith(run, {file, reason})) << file;
    if (checked) {
        EXPECT_EQ(renamesOntoOutputsIn(run.err), 0u) << file << '\n' << run.err;
    }
    EXPECT_THAT(differences(before, fingerprint(work.path())), IsEmpty()) << file << '\n' << run.err;
}

TEST(SharedFolders, KeepEveryEarlierFileWhenABindMountedOneCannotBeReplaced) {
    if (const auto refused = refusal({"unshare", "-m", "mount", "--bind", "/dev/null", "/dev/null"}))
        GTEST_SKIP() << "this test cannot mount a file over another: " << *refused;
    // From the folder's own file system and from another. The check before the renames finds either where the kernel
    // tells the mount of a file (since Linux 5.8); before that, only the rename finds it busy.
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
            MIDDLE, "Device or resource busy", before, /*checked=*/false);
        if (otherFileSystem) {
            EXPECT_EQ(readFile(bound), "bound\n");
            fs::remove(bound);
        }
    }
}

TEST(SharedFolders, KeepEveryEarlierFileWhenOneOrItsFolderIsImmutableOrAppendOnly) {
    if (const auto refused = whyNoAttribute("a"))
        GTEST_SKIP() << "the file system of the test folders keeps no attribute such as append-only: " << *refused;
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
            EXPECT_TRUE(succeeded(runThrough(runAs(*runner), work))) << test.owner;
            continue;
        }
        const std::string advice =
            "it belongs to " + test.named + ", and may be removed once no run into the folder is under way";
        expectAllOrNothing(work, runAs(*runner), "'" + lock.string() + "': Permission denied", advice, before);
    }
}

/// A group that the runner is not in.
constexpr gid_t STRANGERS = 5001;

/// The access list, as the kernel stores it, of a file of `mode` whose owner also gives `user` the permissions
/// `userPermissions`: what "setfacl -m u:USER:rw" gives.
std::string accessListWith(mode_t mode, uid_t user, uint16_t userPermissions = 6) {
    const uint16_t groupPermissions = (mode >> 3) & 7;
    const struct {
        uint16_t tag;
        uint16_t permissions;
        uint32_t id;
    } entries[] = {
        {0x01, uint16_t((mode >> 6) & 7), ~0U}, {0x02, userPermissions, user},
        {0x04, groupPermissions, ~0U},          {0x10, uint16_t(groupPermissions | userPermissions), ~0U},
        {0x20, uint16_t(mode & 7), ~0U},
    };
    const uint32_t version = 2;
    std::string list(reinterpret_cast<const char*>(&version), sizeof version);
    list.append(reinterpret_cast<const char*>(entries), sizeof entries);
    return list;
}

/// The value of the extended attribute `name` of `path`, or "none".
std::string attributeOf(const fs::path& path, const char* name) {
    std::string value(4096, '\0');
    const ssize_t size = lgetxattr(path.c_str(), name, value.data(), value.size());
    return size < 0 ? "none" : value.substr(0, size_t(size));
}

/// The earlier run's files as their owner shares them with a team: each folder writable for the team's group, but not
/// setgid, and each file the team's; each also open to a colleague outside the team through its access list, and
/// marked with an attribute of the user. Returns why it cannot, on a file system without access lists or attributes.
std::optional<std::string> shareWithTeam(const EarlierRun& work) {
    std::vector<fs::path> paths{work.path()};
    for (const auto& entry : fs::recursive_directory_iterator(work.path()))
        if (entry.path().extension() != ".yaml")
            paths.push_back(entry.path());
    for (const fs::path& path : paths) {
        const bool folder = fs::is_directory(path);
        const mode_t mode = folder ? 0775 : 0664;
        const std::string list = accessListWith(mode, COLLEAGUE, folder ? 7 : 6);
        if (chown(path.c_str(), 0, TEAM) != 0 || chmod(path.c_str(), mode) != 0)
            return "cannot give '" + path.string() + "' to the group: " + strerror(errno);
        if (setxattr(path.c_str(), "system.posix_acl_access", list.data(), list.size(), 0) != 0 ||
            (!folder && setxattr(path.c_str(), "user.origin", "team", 4, 0) != 0))
            return "cannot give '" + path.string() + "' an access list and an attribute: " + strerror(errno);
    }
    return std::nullopt;
}

/// The lines of the run's standard error that warn about what its files could not keep.
std::vector<std::string> notKeptWarnings(const CommandResult& run) {
    std::vector<std::string> lines;
    std::istringstream err(run.err);
    for (std::string line; std::getline(err, line);)
        if (line.starts_with("warning: the files put in place could not keep "))
            lines.push_back(line);
    return lines;
}

std::string nameOfGroup(gid_t group) {
    const struct group* entry = getgrgid(group);
    return entry ? entry->gr_name : std::to_string(group);
}

TEST(SharedFolders, AFileReplacedByAMemberOfTheTeamKeepsItsGroupAccessListAndAttributes) {
    if (geteuid() != 0)
        GTEST_SKIP() << "this test needs to be root, to hand files to a group and run the program as another user";
    const EarlierRun work;
    if (const auto refused = shareWithTeam(work))
        GTEST_SKIP() << *refused;
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(work.path()))
        if (entry.is_regular_file() && entry.path().extension() != ".yaml")
            files.push_back(entry.path());
    const std::string fileList = accessListWith(0664, COLLEAGUE);

    const CommandResult later = runThrough(runAs({RUNNER, RUNNER}, std::to_string(TEAM)), work);
    ASSERT_TRUE(succeeded(later)) << later.err;
    EXPECT_THAT(notKeptWarnings(later), IsEmpty());
    for (const fs::path& file : files) {
        struct stat status {};
        ASSERT_EQ(lstat(file.c_str(), &status), 0) << file;
        EXPECT_EQ(status.st_uid, RUNNER) << file;
        EXPECT_EQ(status.st_gid, TEAM) << file;
        EXPECT_EQ(status.st_mode & 07777, 0664) << file;
        EXPECT_EQ(attributeOf(file, "system.posix_acl_access"), fileList) << file;
        EXPECT_EQ(attributeOf(file, "user.origin"), "team") << file;
    }
    // The colleague outside the team may still write every file.
    const CommandResult again = runThrough(runAs({COLLEAGUE, COLLEAGUE}), work, {"earlier.yaml"});
    EXPECT_TRUE(succeeded(again)) << again.err;
}

TEST(SharedFolders, WarnOnceOfWhatAReplacedFileKeepsThatTheRunnerMayNotSet) {
    if (geteuid() != 0)
        GTEST_SKIP() << "this test needs to be root, to hand files to a group and run the program as another user";
    const EarlierRun work;
    if (const auto refused = shareWithTeam(work))
        GTEST_SKIP() << *refused;
    // Every user may write them, but only a member of their group could give a file the group. The trace is put in
    // place after the run's other files.
    utils::writeFile(work / "trace.txt", "earlier\n");
    for (const fs::path& file : {work / MIDDLE, work / "trace.txt"}) {
        ASSERT_EQ(chown(file.c_str(), 0, STRANGERS), 0);
        ASSERT_EQ(chmod(file.c_str(), 0666), 0);
    }
    // The team may write it, but not read it, nor so its attribute of the user; it still has a mode and a group to
    // keep.
    const fs::path unread = work / "vhdl/AntiReplay.vhd";
    ASSERT_EQ(removexattr(unread.c_str(), "system.posix_acl_access"), 0);
    ASSERT_EQ(chmod(unread.c_str(), 0620), 0);
    // An attribute of the system's security, which only a process of the system's rights may set.
    if (setxattr((work / "doc/index.html").c_str(), "security.origin", "root", 4, 0) != 0)
        GTEST_SKIP() << "the file system of the test folders takes no attribute 'security.origin': " << strerror(errno);

    const CommandResult later =
        runThrough(runAs({RUNNER, RUNNER}, std::to_string(TEAM)), work, {"later.yaml", "--trace", "trace.txt"});
    ASSERT_TRUE(succeeded(later)) << later.err;
    const std::vector<std::string> warnings = notKeptWarnings(later);
    ASSERT_EQ(warnings.size(), 1) << later.err;
    EXPECT_THAT(warnings[0], HasSubstr("the group '" + nameOfGroup(STRANGERS) + "' of '" + MIDDLE +
                                       "' and of 1 other file (Operation not permitted)"));
    EXPECT_THAT(warnings[0],
                HasSubstr("the extended attribute 'security.origin' of 'doc/index.html' (Operation not permitted)"));
    EXPECT_THAT(warnings[0],
                HasSubstr("the extended attribute 'user.origin' of 'vhdl/AntiReplay.vhd' (Permission denied)"));
    // Nothing else was lost: the file is the runner's, but keeps the rest.
    struct stat status {};
    ASSERT_EQ(lstat((work / MIDDLE).c_str(), &status), 0);
    EXPECT_EQ(status.st_gid, RUNNER);
    EXPECT_EQ(status.st_mode & 07777, 0666);
    EXPECT_EQ(attributeOf(work / MIDDLE, "system.posix_acl_access"), accessListWith(0666, COLLEAGUE));
    EXPECT_EQ(attributeOf(work / "doc/index.html", "user.origin"), "team");
    EXPECT_EQ(attributeOf(work / "doc/index.html", "security.origin"), "none");
    ASSERT_EQ(lstat(unread.c_str(), &status), 0);
    EXPECT_EQ(status.st_gid, TEAM);
    EXPECT_EQ(status.st_mode & 07777, 0620);
}

} // namespace
} // namespace tsvl::test
