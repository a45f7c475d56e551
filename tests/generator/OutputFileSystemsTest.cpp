#include "generator/support/GeneratorRun.h"
#include "generator/support/LoopImages.h"
#include "generator/support/RunFolders.h"
#include "generator/support/StandInRuns.h"
#include "tsvl/files/CommitRecord.h"
#include "tsvl/files/FoundRecords.h"
#include "tsvl/files/OutputFile.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <linux/magic.h>
#include <memory>
#include <optional>
#include <pwd.h>
#include <set>
#include <sstream>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <thread>
#include <tuple>
#include <unistd.h>

namespace tsvl::test {
namespace {

using namespace testing;
namespace fs = std::filesystem;

/// The first, a middle and the last file that the run puts in place, in the order in which it adds them to its set:
/// the waveforms, the VHDL, then the pages and their assets.
constexpr const char* FIRST_FILE = "PacketIFCoreFuzzing.vcd";
constexpr const char* MIDDLE_FILE = "index.html";
constexpr const char* LAST_FILE = "fa-solid-900.ttf";
const std::map<std::string, std::string> PATHS = {
    {FIRST_FILE, "waveforms/PacketIFCoreFuzzing.vcd"},
    {MIDDLE_FILE, "doc/index.html"},
    {LAST_FILE, "doc/extern/assets/webfonts/fa-solid-900.ttf"},
};
/// A file that only the later run writes, after it has put a dozen of the earlier ones in place.
constexpr const char* NEW_FILE = "Memory_Helper.vhd";

std::vector<std::string> linksIn(const Fingerprint& entries) {
    std::vector<std::string> found;
    for (const auto& [path, what] : entries)
        if (what.starts_with("link to "))
            found.push_back(path);
    return found;
}

/// The text that `text` quotes right after the first `told`, which ends in the opening quote.
std::string quotedAfter(const std::string& text, const std::string& told) {
    const size_t from = text.find(told) + told.size();
    return text.substr(from, text.find('\'', from) - from);
}

/// Runs the program in `work` with its own mounts: a tmpfs of `size` at "disk", and a read-only one at "ro". Empty
/// where this process may not mount, or has no unshare.
std::optional<CommandResult> runOnSmallDisks(const fs::path& work, const std::string& size,
                                             const std::vector<std::string>& arguments) {
    const std::string mounts =
        "mkdir -p disk ro && mount -t tmpfs -o size=" + size + " tmpfs disk && mount -t tmpfs -o ro tmpfs ro";
    try {
        if (runCommand({"unshare", "-m", "sh", "-c", mounts}, work).exitCode != 0)
            return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
    std::vector<std::string> command = {"unshare",         "-m", "sh", "-c", mounts + R"( && exec "$0" "$@")",
                                        generatorProgram()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return runCommand(command, work);
}

TEST(OutputFileSystems, NameTheSystemsReasonForAFileThatCannotBeWritten) {
    const TempDir work;
    utils::writeFile(work / "config.yaml", std::string(EARLIER) + "vhdl: {path: disk/vhdl/}\n"
                                                                  "doc: {path: disk/doc/}\n"
                                                                  "waveforms: {path: disk/waveforms/}\n");
    const auto full = runOnSmallDisks(work.path(), "64k", {"config.yaml", "--trace", "ro/trace.txt"});
    if (!full)
        GTEST_SKIP() << "this process may not mount a tmpfs of its own";
    EXPECT_TRUE(failedWith(*full, {"in full: No space left on device"})) << full->err;
    EXPECT_THAT(full->err, HasSubstr("failed to open trace file ro/trace.txt: Read-only file system\n"));

    // Room enough: everything is written, and nothing is said of it.
    const auto fits = runOnSmallDisks(work.path(), "64m", {"config.yaml", "--trace", "disk/trace.txt"});
    ASSERT_TRUE(fits);
    EXPECT_TRUE(succeeded(*fits)) << fits->err;
    EXPECT_THAT(fits->err, Not(AnyOf(HasSubstr("cannot"), HasSubstr("failed"))));
}

TEST(OutputFileSystems, NameAFileOfAnyKindThatGrowsBeyondTheLimitOfItsSizeAsAFileOnly) {
    struct Case {
        const char* file;
        const char* setting;
        /// Blocks of 512 bytes that a file of the run may reach, which the file is the first to go beyond; 0 where no
        /// limit reaches it first, for the stand-in to fail it alone.
        int fileSizeLimit;
    };
    // The VHDL goes first, then the waveforms and test vectors as the simulations run, then the pages and their assets.
    const Case cases[] = {
        // The only file of the VHDL above 64 KiB, in the form that every other file follows.
        {"vhdl/memory_split_every_1_bits.vhd", "vhdl/path 'vhdl/'", 128},
        // Above every file of the VHDL and of the simulations, and below the largest page.
        {"doc/waveforms.html", "doc/path 'doc/'", 300},
        {"doc/index.html", "doc/path 'doc/'", 0},
        {"doc/extern/assets/webfonts/fa-solid-900.ttf", "doc/path 'doc/'", 0},
        {"waveforms/PacketIFCoreFuzzing.vcd", "waveforms/path 'waveforms/'", 0},
        {"vhdl/TB_DavuRaviraVevo_fuzzing.testvectors", "vhdl/path 'vhdl/'", 0},
    };
    for (const auto& [file, setting, fileSizeLimit] : cases) {
        const EarlierRun work;
        const Fingerprint before = fingerprint(work.path());
        const CommandResult run =
            fileSizeLimit == 0
                ? runOn({"too-large", fs::path(file).filename().string()}, work.path(), {"later.yaml"})
                : runCommand({"sh", "-c", "ulimit -f " + std::to_string(fileSizeLimit) + R"( && exec "$0" "$@")",
                              generatorProgram(), "later.yaml"},
                             work.path());
        // One line, which names the file and its setting, and nothing of a design or of a place in the code.
        const std::string line = "error: cannot write '" + std::string(file) +
                                 "' in full: File too large (in the output of " + setting + ")\n";
        EXPECT_EQ(run.exitCode, 1) << file;
        EXPECT_EQ(run.err.substr(std::min(run.err.find("error: "), run.err.size())), line) << file;
        EXPECT_THAT(differences(before, fingerprint(work.path())), IsEmpty()) << file;
    }
}

TEST(OutputFileSystems, ARunOnNfsLeavesWhatARunOnALocalDiskLeaves) {
    // NFS locks a file only through a descriptor that may write it, and cannot exchange two names: each earlier file
    // steps aside for its new one.
    const Fingerprint onNfs = runsOn({"nfs"});
    EXPECT_THAT(differences(plainRuns(), onNfs), IsEmpty());
    EXPECT_THAT(onNfs, Contains(Key("vhdl/vivado.tcl")));
    EXPECT_THAT(temporariesIn(onNfs), IsEmpty());
}

TEST(OutputFileSystems, ARunWhereNoFileHasExtendedAttributesLosesNothingAndSaysNothingOfThem) {
    std::string errors;
    const Fingerprint files = runsOn({"no-xattrs"}, &errors);
    EXPECT_THAT(differences(plainRuns(), files), IsEmpty());
    EXPECT_THAT(errors, Not(HasSubstr("could not keep")));
}

TEST(OutputFileSystems, ARunWhereARenameCannotBeToldNotToReplaceLeavesWhatAPlainRunLeaves) {
    // A link takes the place of such a rename, and where the file system has no links either, a plain rename.
    for (const char* behaviours : {"no-noreplace", "no-noreplace,no-links"}) {
        const Fingerprint files = runsOn({behaviours});
        EXPECT_THAT(differences(plainRuns(), files), IsEmpty()) << behaviours;
        EXPECT_THAT(temporariesIn(files), IsEmpty()) << behaviours;
    }
}

TEST(OutputFileSystems, ARunWithoutLocksGoesOnWarnsOnceAndRemovesNoTemporary) {
    // A dead run's temporary, which nothing locks. Without locks, it cannot be told from one of a run that still lives.
    const std::string stale = "vhdl/.DavuRaviraVevo.vhd.vigil-gen-00000000deadbeef-3.tmp";
    for (const bool locks : {true, false}) {
        const EarlierRun work;
        utils::writeFile(work / stale, "half");
        const CommandResult run = runOn({locks ? "" : "no-locks"}, work.path(), {"later.yaml"});
        EXPECT_TRUE(succeeded(run)) << locks;
        EXPECT_EQ(countOf(run.err, "keeps no locks"), locks ? 0 : 1) << run.err;
        if (!locks) {
            EXPECT_THAT(run.err, HasSubstr("warning: the file system of '" + work.path().string()));
        }
        const Fingerprint after = fingerprint(work.path());
        EXPECT_EQ(after.contains(stale), !locks) << locks;
        EXPECT_THAT(after, Contains(Key("vhdl/vivado.tcl"))) << locks;
        EXPECT_THAT(temporariesIn(after), SizeIs(locks ? 0 : 1)) << locks;
    }
}

TEST(OutputFileSystems, ATemporarySwappedForALinkIsRefusedAndItsTargetLeftAlone) {
    // Another user of a group-writable folder replaces a new temporary by a link to a file of theirs: the run writes
    // only through the descriptor that created it, and puts nothing in place.
    struct Case {
        const char* behaviours;
        const char* file;
        std::vector<std::string> complaint;
    };
    const std::string replaced = "' was replaced by another file";
    const Case cases[] = {
        {"swap-temporary", "DavuRaviraVevo.vhd", {"cannot open 'vhdl/DavuRaviraVevo.vhd' for writing", replaced}},
        {"swap-temporary", FIRST_FILE, {PATHS.at(FIRST_FILE), replaced}},
        // A copy of the data sheet's assets.
        {"swap-temporary", LAST_FILE, {"cannot open '" + PATHS.at(LAST_FILE) + "' for writing", replaced}},
        // Without locks, nothing tells at once that the file is no longer the run's.
        {"no-locks,swap-temporary",
         "DavuRaviraVevo.vhd",
         {"(its file 'vhdl/DavuRaviraVevo.vhd') cannot be put in place: its temporary", "is gone or was replaced"}},
        // The trace is put in place after the run's files.
        {"swap-temporary", "trace.txt", {}},
    };
    for (const auto& [behaviours, file, complaint] : cases) {
        const std::string name = std::string(behaviours) + ' ' + file;
        const EarlierRun work;
        const TempDir elsewhere;
        utils::writeFile(elsewhere / "victim", "theirs");
        const Fingerprint before = fingerprint(work.path());
        const CommandResult run = runOn({behaviours, file, (elsewhere / "victim").string()}, work.path(),
                                        {"later.yaml", "--trace", "trace.txt"});
        EXPECT_EQ(readFile(elsewhere / "victim"), "theirs") << name;
        Fingerprint after = fingerprint(work.path());
        EXPECT_THAT(linksIn(after), IsEmpty()) << name;
        EXPECT_THAT(temporariesIn(after), IsEmpty()) << name;
        if (complaint.empty()) {
            EXPECT_THAT(run.err, HasSubstr("failed to open trace file trace.txt")) << name;
            EXPECT_FALSE(after.contains("trace.txt")) << name;
            EXPECT_TRUE(after.contains("vhdl/vivado.tcl")) << name;
            continue;
        }
        EXPECT_TRUE(failedWith(run, complaint)) << name;
        after.erase("trace.txt");
        EXPECT_THAT(differences(before, after), IsEmpty()) << name;
    }
}

TEST(OutputFileSystems, NameATemporarySwappedForALinkEscaped) {
    const TempDir work;
    const TempDir elsewhere;
    utils::writeFile(elsewhere / "victim", "theirs");
    utils::writeFile(work / "c.yaml", "vhdl: {disable: true}\ndoc: {disable: true}\nwaveforms: {path: \"w\\nav\\e/\"}\n"
                                      "fuzzing_test: {num_batches: 1, num_cycles_per_batch: 64}\n");
    const CommandResult run =
        runOn({"swap-temporary", FIRST_FILE, (elsewhere / "victim").string()}, work.path(), {"c.yaml"});
    EXPECT_TRUE(failedWith(run, {"cannot open 'w\\x0aav\\x1b/PacketIFCoreFuzzing.vcd' for writing: its "
                                 "temporary '" +
                                     work.path().string() + "/w\\x0aav\\x1b/.PacketIFCoreFuzzing.vcd.",
                                 "' was replaced by another file"}));
    // The error is one line.
    EXPECT_EQ(std::count(run.err.begin() + long(run.err.find("error: ")), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(readFile(elsewhere / "victim"), "theirs");
}

/// The number of renames onto outputs that the stand-in saw before it refused one.
int renamesBeforeRefusal(const std::string& errors) {
    const std::string told = "' after ";
    const size_t refusal = errors.find("standin: refused the rename onto '");
    const size_t number = refusal == std::string::npos ? refusal : errors.find(told, refusal);
    return number == std::string::npos ? -1 : std::stoi(errors.substr(number + told.size()));
}

TEST(OutputFileSystems, AFileThatCannotTakeItsPlaceGivesEveryOtherBackItsEarlierContent) {
    for (const char* system : {"", "nfs,"})
        for (const char* file : {FIRST_FILE, MIDDLE_FILE, LAST_FILE}) {
            const std::string name = std::string(system) + file;
            const EarlierRun work;
            const Fingerprint before = fingerprint(work.path());
            const CommandResult run = runOn({std::string(system) + "rename-fails", file}, work.path(), {"later.yaml"});
            EXPECT_TRUE(failedWith(run, {"(its file '" + PATHS.at(file) + "') cannot be put in place: '" +
                                         (work / PATHS.at(file)).string() + "': Input/output error"}))
                << name;
            // Some files, also new ones, had taken their place before the one that could not.
            const int earlier = renamesBeforeRefusal(run.err);
            if (file == FIRST_FILE)
                EXPECT_EQ(earlier, 0) << name;
            else
                EXPECT_GT(earlier, 10) << name;
            EXPECT_THAT(differences(before, fingerprint(work.path())), IsEmpty()) << name;
        }
}

TEST(OutputFileSystems, AFolderMadeInTheWayDuringTheRenamesStaysAndGivesEveryOtherFileBack) {
    for (const char* system : {"", "nfs,"}) {
        const EarlierRun work;
        Fingerprint before = fingerprint(work.path());
        const CommandResult run =
            runOn({std::string(system) + "folder-at-rename", MIDDLE_FILE}, work.path(), {"later.yaml"});
        EXPECT_TRUE(failedWith(run, {"(its file '" + PATHS.at(MIDDLE_FILE) + "') cannot be put in place: '" +
                                     (work / PATHS.at(MIDDLE_FILE)).string() + "': Is a directory"}))
            << system;
        before[PATHS.at(MIDDLE_FILE)] = "folder";
        EXPECT_THAT(differences(before, fingerprint(work.path())), IsEmpty()) << system;
    }
}

TEST(OutputFileSystems, AFolderInTheWayOfAnyFileStopsTheRunBeforeItsFirstRename) {
    for (const char* file : {FIRST_FILE, MIDDLE_FILE, LAST_FILE}) {
        const EarlierRun work;
        // Another run puts its files into vhdl/; while this one waits for it, a folder takes the place of one file.
        AnotherRunsLock lock(work / "vhdl");
        ASSERT_TRUE(lock.held());
        const TempDir logs;
        const pid_t child = start({"log-renames,stop-at-wait"}, work.path(), {"later.yaml"}, logs.path());
        ASSERT_TRUE(stops(child)) << file << '\n' << readFile(logs / "err");
        remove(work / PATHS.at(file));
        create_directories(work / PATHS.at(file) / "theirs");
        Fingerprint before = fingerprint(work.path());
        std::erase_if(before, [](const auto& entry) {
            return isTemporary(entry.first) || entry.first.ends_with(".vigil-gen.lock");
        });
        ASSERT_EQ(kill(child, SIGCONT), 0);
        lock.release();

        const CommandResult run = finish(child, logs.path());
        EXPECT_TRUE(failedWith(run, {"(its file '" + PATHS.at(file) + "') cannot be put in place: '" +
                                     (work / PATHS.at(file)).string() + "' is a folder"}))
            << file;
        EXPECT_EQ(renamesOntoOutputsIn(run.err), 0) << file;
        EXPECT_THAT(differences(before, fingerprint(work.path())), IsEmpty()) << file;
    }
}

TEST(OutputFileSystems, ASignalDuringTheRenamesEndsTheRunOnceItsSetAndTraceAreInPlace) {
    for (const int signal : {SIGTERM, SIGINT}) {
        const EarlierRun work;
        const CommandResult run = runOn({"signal-at-rename,log-renames", "", "", signal}, work.path(),
                                        {"later.yaml", "--trace", "trace.txt"});
        EXPECT_TRUE(endedBy(run, signal));
        EXPECT_GT(renamesOntoOutputsIn(run.err), 10) << strsignal(signal);
        EXPECT_THAT(differences(plainRuns(), withoutSeeds(fingerprint(work.path()))), IsEmpty()) << strsignal(signal);
    }
}

TEST(OutputFileSystems, ASignalAsALockFileOrATemporaryIsMadeOrALockFileRemovedEndsTheRunAndLeavesNeither) {
    // Each run makes and removes a lock file in each folder before it writes there, to clean it up. Without locks, it
    // removes one that it made at once.
    for (const char* system : {"", "no-locks,"})
        for (const char* moment : {"signal-at-lock", "signal-at-unlock", "signal-at-temporary"})
            for (const int signal : {SIGINT, SIGTERM}) {
                const std::string name = std::string(system) + moment + ' ' + strsignal(signal);
                const EarlierRun work;
                const Fingerprint before = fingerprint(work.path());
                const CommandResult run =
                    runOn({system + std::string(moment), "", "", signal}, work.path(), {"later.yaml"});
                EXPECT_TRUE(endedBy(run, signal)) << name;
                EXPECT_THAT(differences(before, fingerprint(work.path())), IsEmpty()) << name;
            }
}

TEST(OutputFileSystems, ASignalAsALockFileIsRemovedLeavesTheOneThatTheNextRunMadeThere) {
    for (const int signal : {SIGINT, SIGTERM}) {
        const EarlierRun work;
        const Fingerprint before = fingerprint(work.path());
        const CommandResult run = runOn({"lock-taken-at-unlock", "", "", signal}, work.path(), {"later.yaml"});
        EXPECT_TRUE(endedBy(run, signal)) << strsignal(signal);
        Fingerprint after = fingerprint(work.path());
        const auto theirs = std::ranges::find_if(
            after, [](const auto& entry) { return fs::path(entry.first).filename() == ".vigil-gen.lock"; });
        ASSERT_NE(theirs, after.end()) << strsignal(signal);
        EXPECT_EQ(theirs->second, "theirs\n");
        after.erase(theirs);
        EXPECT_THAT(differences(before, after), IsEmpty()) << strsignal(signal);
    }
}

/// Starts the later run of `work` on `standIn` while another run holds the lock of vhdl/, and lets go of that lock,
/// by `release` or `abandon`, once the run waits for it.
CommandResult runAfterAWait(StandIn standIn, const EarlierRun& work, void (AnotherRunsLock::*letGo)()) {
    AnotherRunsLock lock(work / "vhdl");
    EXPECT_TRUE(lock.held());
    const TempDir logs;
    standIn.behaviours += ",stop-at-wait";
    const pid_t child = start(standIn, work.path(), {"later.yaml", "--trace", "trace.txt"}, logs.path());
    if (int ended = 0; !stops(child, &ended)) {
        ADD_FAILURE() << "the run ended before it waited for the lock";
        return resultOf(ended, readFile(logs / "out"), readFile(logs / "err"));
    }
    EXPECT_EQ(kill(child, SIGCONT), 0);
    (lock.*letGo)();
    return finish(child, logs.path());
}

TEST(OutputFileSystems, ASignalAsALockIsTakenAfterAWaitLeavesNoFileOfTheRun) {
    // The holder lets go as a run does, its file gone first, or as SIGKILL ends a run, its file left. A run that takes
    // the lock of a file that its name still leads to makes that file its own, and a signal removes it with the rest.
    for (const bool removed : {true, false})
        for (const int signal : {SIGINT, SIGTERM}) {
            const std::string name = std::string(removed ? "removed " : "left ") + strsignal(signal);
            const EarlierRun work;
            const Fingerprint before = fingerprint(work.path());
            const CommandResult run = runAfterAWait({"signal-after-wait", "", "", signal}, work,
                                                    removed ? &AnotherRunsLock::release : &AnotherRunsLock::abandon);
            EXPECT_TRUE(endedBy(run, signal)) << name << '\n' << run.err;
            EXPECT_THAT(differences(before, fingerprint(work.path())), IsEmpty()) << name;
        }
}

TEST(OutputFileSystems, ARunInterruptedInItsWaitForALockOrInAWriteGoesOnAndLeavesWhatAPlainRunLeaves) {
    // As a signal whose handler returns interrupts them, such as a debugger's or a profiler's.
    const EarlierRun work;
    const CommandResult waited = runAfterAWait({"eintr-at-wait"}, work, &AnotherRunsLock::release);
    EXPECT_TRUE(succeeded(waited)) << waited.err;
    EXPECT_THAT(differences(plainRuns(), withoutSeeds(fingerprint(work.path()))), IsEmpty());

    // The first sync of a folder, and on NFS that of a file.
    for (const char* behaviours : {"eintr-at-write", "eintr-at-sync", "nfs,eintr-at-sync"})
        EXPECT_THAT(differences(plainRuns(), runsOn({behaviours})), IsEmpty()) << behaviours;
}

TEST(OutputFileSystems, AFileSystemWhoseSyncFailsFailsTheRunAndLeavesEveryEarlierFile) {
    // Before the first rename, and after the last, where the records give every file back.
    for (const unsigned sync : {1u, 2u}) {
        const EarlierRun work;
        const Fingerprint before = fingerprint(work.path());
        const CommandResult run = runOn({.behaviours = "syncfs-fails", .at = sync}, work.path(), {"later.yaml"});
        EXPECT_TRUE(failedWith(run, {"the files of the run cannot be made to last", "Input/output error"}))
            << sync << '\n'
            << run.err;
        EXPECT_THAT(differences(before, fingerprint(work.path())), IsEmpty()) << sync;
    }
}

TEST(OutputFileSystems, ADiskThatFailsAsItIsFlushedIsNamedAsItselfAndEveryEarlierFileStays) {
    if (const int refusal = privateMounts(); refusal != 0)
        GTEST_SKIP() << "this process cannot have mounts of its own: " << strerror(refusal);
    // The documentation and the waveforms each on a disk of its own, beside the VHDL's. The first flush of a disk makes
    // the files last before the first rename, its second the renames before the mark.
    for (const char* disk : {"vhdl", "doc", "waveforms"})
        for (const unsigned at : {1u, 2u}) {
            const std::string name = std::string(disk) + " failing at its flush " + std::to_string(at);
            const TempDir work(scratch());
            const fs::path disks[] = {work / "doc", work / "waveforms"};
            std::vector<std::unique_ptr<const char, void (*)(const char*)>> mounted;
            for (const fs::path& path : disks) {
                create_directory(path);
                ASSERT_EQ(mount("tmpfs", path.c_str(), "tmpfs", 0, nullptr), 0) << strerror(errno);
                mounted.emplace_back(path.c_str(), [](const char* target) { (void)umount2(target, MNT_DETACH); });
            }
            layEarlierRun(work.path());
            const Fingerprint before = fingerprint(work.path());
            const CommandResult run = runOn({.behaviours = "syncfs-fails", .victim = (work / disk).string(), .at = at},
                                            work.path(), {"later.yaml"});
            EXPECT_TRUE(failedWith(run, {"the files of the run cannot be made to last: '" + (work / disk).string()}))
                << name << '\n'
                << run.err;
            EXPECT_THAT(run.err, HasSubstr("Input/output error")) << name;
            EXPECT_THAT(differences(before, fingerprint(work.path())), IsEmpty()) << name;
        }
}

TEST(OutputFileSystems, AFileWhoseDataDoesNotReachTheDiskFailsTheRunAndLeavesEveryEarlierFile) {
    // NFS reports at a close what it could not write, a disk at the sync.
    const std::pair<const char*, std::string> files[] = {
        {"DavuRaviraVevo.vhd", "vhdl/DavuRaviraVevo.vhd"},
        {FIRST_FILE, PATHS.at(FIRST_FILE)},
        {MIDDLE_FILE, PATHS.at(MIDDLE_FILE)},
        {LAST_FILE, PATHS.at(LAST_FILE)},
    };
    // On NFS each file is synced on its own.
    for (const char* behaviours : {"close-fails", "fsync-fails", "nfs,fsync-fails"})
        for (const auto& [file, path] : files) {
            const std::string name = std::string(behaviours) + ' ' + file;
            const EarlierRun work;
            const Fingerprint before = fingerprint(work.path());
            const CommandResult run = runOn({behaviours, file}, work.path(), {"later.yaml"});
            EXPECT_TRUE(failedWith(run, {"cannot write '" + path + "' in full: Input/output error"})) << name;
            EXPECT_THAT(differences(before, fingerprint(work.path())), IsEmpty()) << name;
        }
}

TEST(OutputFileSystems, AStaleTemporaryWhoseNameAnotherFileTakesBeforeItsRemovalLeavesThatFile) {
    const EarlierRun work;
    const std::string stale = "vhdl/.DavuRaviraVevo.vhd.vigil-gen-00000000deadbeef-3.tmp";
    utils::writeFile(work / stale, "half");
    const CommandResult run = runOn({"swap-at-clean-up"}, work.path(), {"later.yaml", "--trace", "trace.txt"});
    EXPECT_TRUE(succeeded(run)) << run.err;
    Fingerprint after = withoutSeeds(fingerprint(work.path()));
    EXPECT_EQ(after[stale], "theirs\n");
    after.erase(stale);
    EXPECT_THAT(differences(plainRuns(), after), IsEmpty());
}

TEST(OutputFileSystems, AFileMadeAtTheNameOfANewOneBeforeItsRenameStaysAndEveryOtherFileIsGivenBack) {
    // Where neither a rename that does not replace nor a link is taken, a look just before the rename finds the file.
    for (const char* system : {"", "no-noreplace,", "no-noreplace,no-links,", "nfs,"}) {
        const EarlierRun work;
        Fingerprint before = fingerprint(work.path());
        const std::string place = "vhdl/" + std::string(NEW_FILE);
        const CommandResult run =
            runOn({std::string(system) + "file-at-rename,log-renames", NEW_FILE}, work.path(), {"later.yaml"});
        EXPECT_TRUE(failedWith(
            run, {"(its file '" + place + "') cannot be put in place: '" + (work / place).string() + "': File exists"}))
            << system << run.err;
        EXPECT_GT(renamesOntoOutputsIn(run.err), 10) << system;
        before[place] = "theirs\n";
        EXPECT_THAT(differences(before, fingerprint(work.path())), IsEmpty()) << system;
    }
}

/// An overlay in a folder of its own, whose lower layer lies on one tmpfs and whose upper one on another, as a
/// container's root does over an image; or, where this process may not mount, why not. Its mounts are this process's
/// alone.
class Overlay : public TempDir {
public:
    Overlay() {
        if (const int refusal = privateMounts(); refusal != 0) {
            m_refusal = strerror(refusal);
            return;
        }
        for (const char* folder : {"lower", "upper", "merged"})
            create_directory(*this / folder);
        if (!mountAt("tmpfs", "tmpfs", lower(), nullptr) || !mountAt("tmpfs", "tmpfs", *this / "upper", nullptr))
            return;
        create_directory(*this / "upper/data");
        create_directory(*this / "upper/work");
    }
    ~Overlay() {
        for (auto mounted = m_mounted.rbegin(); mounted != m_mounted.rend(); ++mounted)
            (void)umount2(mounted->c_str(), MNT_DETACH);
    }
    Overlay(const Overlay&) = delete;
    Overlay& operator=(const Overlay&) = delete;

    [[nodiscard]] const std::optional<std::string>& refusal() const { return m_refusal; }
    [[nodiscard]] fs::path lower() const { return *this / "lower"; }
    [[nodiscard]] fs::path merged() const { return *this / "merged"; }

    /// Lays the layers over each other; the lower one holds what was written into it before.
    bool lay() {
        const std::string options = "lowerdir=" + lower().string() + ",upperdir=" + (*this / "upper/data").string() +
                                    ",workdir=" + (*this / "upper/work").string();
        return mountAt("overlay", "overlay", merged(), options.c_str());
    }
    /// Mounts `file` onto `target` until the overlay goes.
    bool bind(const fs::path& file, const fs::path& target) {
        return mountAt(file.c_str(), nullptr, target, nullptr, MS_BIND);
    }

private:
    bool mountAt(const char* source, const char* type, const fs::path& target, const char* options,
                 unsigned long flags = 0) {
        if (mount(source, target.c_str(), type, flags, options) != 0) {
            m_refusal = "mount " + target.string() + ": " + strerror(errno);
            return false;
        }
        m_mounted.push_back(target);
        return true;
    }

    std::vector<fs::path> m_mounted;
    std::optional<std::string> m_refusal;
};

TEST(OutputFileSystems, ARunThroughAnOverlayOfTwoFileSystemsReplacesTheFilesOfEitherLayer) {
    Overlay overlay;
    utils::writeFile(overlay.lower() / "earlier.yaml", EARLIER);
    utils::writeFile(overlay.lower() / "later.yaml", LATER);
    if (!overlay.refusal()) {
        EXPECT_TRUE(succeeded(runOn({}, overlay.lower(), {"earlier.yaml"})));
        (void)overlay.lay();
    }
    if (const auto& refused = overlay.refusal())
        GTEST_SKIP() << "this test cannot mount an overlay: " << *refused;
    // First over the lower layer's files, then over those that the first run left in the upper one.
    for (const char* run : {"over the lower layer", "over the upper layer"}) {
        const CommandResult later = runOn({}, overlay.merged(), {"later.yaml", "--trace", "trace.txt"});
        EXPECT_TRUE(succeeded(later)) << run;
        EXPECT_THAT(differences(plainRuns(), withoutSeeds(fingerprint(overlay.merged()))), IsEmpty()) << run;
    }

    // Mounted from the overlay itself: no device tells it apart.
    const fs::path file = overlay.merged() / PATHS.at(MIDDLE_FILE);
    utils::writeFile(overlay.merged() / "bound", "bound\n");
    ASSERT_TRUE(overlay.bind(overlay.merged() / "bound", file)) << *overlay.refusal();
    const Fingerprint before = fingerprint(overlay.merged());
    const CommandResult bound = runOn({"log-renames"}, overlay.merged(), {"earlier.yaml"});
    EXPECT_TRUE(failedWith(bound, {"'" + file.string() + "': Device or resource busy"})) << bound.err;
    EXPECT_EQ(renamesOntoOutputsIn(bound.err), 0);
    EXPECT_THAT(differences(before, fingerprint(overlay.merged())), IsEmpty());
}

TEST(OutputFileSystems, ARunEndedAmongItsRenamesLeavesEveryEarlierFileForTheNextRunToPutBack) {
    const unsigned renames = renamesOfALaterRun();
    ASSERT_GT(renames, 40u);
    for (const char* system : {"", "nfs,"})
        for (const int signal : {SIGSEGV, SIGABRT, SIGBUS, SIGKILL})
            for (const unsigned at : {1u, renames / 2, renames}) {
                // Local disks are tried with every signal; on NFS, the earlier files step aside by another name.
                if (*system && signal != SIGSEGV && signal != SIGKILL)
                    continue;
                const std::string name =
                    std::string(system) + strsignal(signal) + " after rename " + std::to_string(at);
                const EarlierRun work;
                const Fingerprint before = fingerprint(work.path());
                const CommandResult ended =
                    runOn({.behaviours = std::string(system) + "fault-at-rename", .signal = signal, .at = at},
                          work.path(), {"later.yaml"});
                EXPECT_TRUE(endedBy(ended, signal)) << name << '\n' << ended.err;
                expectTheNextRunPutsTheEarlierSetBack(work.path(), before, name);
            }
}

TEST(OutputFileSystems, AnEarlierFileThatCannotBeGivenBackIsKeptAndNamedForTheNextRun) {
    for (const char* system : {"", "nfs,"})
        for (const char* undone : {FIRST_FILE, "DavuRaviraVevo.vhd"}) {
            const std::string name = std::string(system) + undone;
            const EarlierRun work;
            const Fingerprint before = fingerprint(work.path());
            const CommandResult run = runOn(
                {.behaviours = std::string(system) + "rename-fails,undo-fails", .file = MIDDLE_FILE, .undo = undone},
                work.path(), {"later.yaml"});
            const std::string kept = "could not be given back its earlier content (Input/output error), which is "
                                     "kept in '";
            ASSERT_TRUE(failedWith(run, {"(its file 'doc/index.html') cannot be put in place: '", kept})) << name;
            const fs::path holder = quotedAfter(run.err, kept);
            EXPECT_TRUE(isTemporary(holder)) << holder;
            const std::string place = (holder.parent_path() / undone).string();
            EXPECT_THAT(run.err, HasSubstr("'" + place + "' could not be given back")) << name;
            EXPECT_EQ(readFile(holder), before.at(fs::relative(place, work.path()).string())) << name;
            expectTheNextRunPutsTheEarlierSetBack(work.path(), before, name);
        }
}

TEST(OutputFileSystems, ARecordThatCannotBeRemovedOnceTheSetIsCommittedIsLeftForTheNextRunWhichKeepsTheSet) {
    const EarlierRun work;
    const CommandResult run =
        runOn({.behaviours = "record-removal-fails"}, work.path(), {"later.yaml", "--trace", "trace.txt"});
    EXPECT_TRUE(succeeded(run)) << run.err;
    EXPECT_THAT(run.err, HasSubstr("of a commit: Input/output error; the next run into the folder removes it\n"));

    const CommandResult next = runOn({}, work.path(), {"later.yaml", "--trace", "trace.txt"});
    EXPECT_TRUE(succeeded(next)) << next.err;
    EXPECT_EQ(countOf(next.err, "kept the files of "), 1u) << next.err;
    EXPECT_EQ(restorationsIn(next.err), 0u) << next.err;
    const Fingerprint after = withoutSeeds(fingerprint(work.path()));
    EXPECT_THAT(differences(plainRuns(), after), IsEmpty());
    EXPECT_THAT(temporariesIn(after), IsEmpty());
}

TEST(OutputFileSystems, AFileMadeInThePlaceThatAnEarlierOneLeftOnNfsStaysAndTheEarlierOneIsNamed) {
    const EarlierRun work;
    const Fingerprint before = fingerprint(work.path());
    const CommandResult run = runOn({"nfs,file-at-rename", MIDDLE_FILE}, work.path(), {"later.yaml"});
    const std::string place = (work / PATHS.at(MIDDLE_FILE)).string();
    EXPECT_TRUE(
        failedWith(run, {"cannot be put in place: '" + place + "', whose earlier file is now '", "File exists"}))
        << run.err;
    // The earlier file is kept aside, and the records stay: with another's file in the place, the set cannot be given
    // back in full, so nothing is.
    const Fingerprint after = fingerprint(work.path());
    const std::string told = ", whose earlier file is now '";
    const fs::path aside = quotedAfter(run.err, told);
    ASSERT_TRUE(isTemporary(aside)) << run.err;
    EXPECT_EQ(readFile(aside), before.at(PATHS.at(MIDDLE_FILE)));
    EXPECT_EQ(readFile(place), "theirs\n");
    EXPECT_THAT(run.err, HasSubstr("'" + place + "' was changed since, and its earlier content is kept in '" +
                                   aside.string() + "'"));
    EXPECT_TRUE(after.contains(fs::path(PATHS.at(MIDDLE_FILE)).parent_path() / ".vigil-gen.journal"));

    // The next run neither replaces the other process's file nor forgets the earlier one; once that file is moved
    // away, the earlier one is put back.
    const CommandResult next = runOn({}, work.path(), {"later.yaml"});
    EXPECT_TRUE(failedWith(next, {"'" + place + "' was changed since, and its earlier content is kept in '"}))
        << next.err;
    EXPECT_EQ(readFile(place), "theirs\n");
    fs::remove(place);
    expectTheNextRunPutsTheEarlierSetBack(work.path(), before, "after the other file was moved away");
}

/// What the stand-in told of the calls that move and keep files, in their order: {"syncs", path} or {"moves", from,
/// onto}, and so on.
std::vector<std::vector<std::string>> syncLogOf(const std::string& errors) {
    std::vector<std::vector<std::string>> calls;
    std::istringstream lines(errors);
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("standin: "))
            continue;
        std::vector<std::string> call = {
            line.starts_with("standin: syncs all of ") ? "syncs-all" : line.substr(9, line.find(' ', 9) - 9)};
        for (std::string& text : quotedIn(line, 0))
            call.push_back(std::move(text));
        calls.push_back(std::move(call));
    }
    return calls;
}

/// The index of the first of `calls` in [start, end) that `matches`, or the count of calls.
template<typename Predicate>
size_t findCallWhere(const std::vector<std::vector<std::string>>& calls, size_t start, size_t end, Predicate matches) {
    for (size_t i = start; i < std::min(end, calls.size()); ++i)
        if (matches(calls[i]))
            return i;
    return calls.size();
}

/// The index of the first of `calls` in [start, end) that is `call`, or the count of calls.
size_t findCall(const std::vector<std::vector<std::string>>& calls, size_t start, size_t end,
                const std::vector<std::string>& call) {
    return findCallWhere(calls, start, end, [&](const std::vector<std::string>& each) { return each == call; });
}

bool isRecordOrMark(const std::string& path) {
    const std::string name = fs::path(path).filename().string();
    return name == ".vigil-gen.journal" || (isTemporary(path) && name.starts_with(".commit.vigil-gen-"));
}

bool isSync(const std::vector<std::string>& call) {
    return call[0] == "syncs" || call[0] == "syncs-all";
}

bool isWholeSync(const std::vector<std::string>& call) {
    return call[0] == "syncs-all";
}

/// A move of a file into its place among the outputs.
bool isRenameOntoAnOutput(const std::vector<std::string>& call) {
    return call[0] == "moves" && !isTemporary(call[2]) && !isRecordOrMark(call[2]);
}

/// The making of the mark, the one file of a commit that is created in its place rather than moved there.
bool isMakingOfTheMark(const std::vector<std::string>& call) {
    return call[0] == "creates" && isRecordOrMark(call[1]);
}

/// The file that a move or a removal leaves changed: where it moves one to, or what it removes.
const std::string& changedBy(const std::vector<std::string>& call) {
    return call[0] == "moves" ? call[2] : call[1];
}

/// What the file system under a run keeps of the order of its changes of names across a power cut, which tells the
/// syncs that a commit needs there.
enum class Keeps {
    /// A local one that keeps that order, as tmpfs or ext4 with a journal, and is synced as a whole.
    ORDER,
    /// A local one that keeps no order, as ext4 without a journal: each change of names of the commit is synced
    /// before the next.
    NO_ORDER,
    /// NFS, which keeps the order, and where each file and folder is synced on its own.
    EACH_ON_ITS_OWN,
};

/// The index of the first call in [from, end) that moves a file onto a record or the mark, or unlinks one; or `end`.
size_t nextRecordStep(const std::vector<std::vector<std::string>>& calls, size_t from, size_t end) {
    return std::min(end, findCallWhere(calls, from, end, [](const std::vector<std::string>& call) {
                        return (call[0] == "moves" && isRecordOrMark(call[2])) ||
                               (call[0] == "unlinks" && isRecordOrMark(call[1]));
                    }));
}

/// Each step on a record or the mark in [from, end) is followed by a sync of its folder before the next such step,
/// or before `end`.
void expectEachRecordStepSynced(const std::vector<std::vector<std::string>>& calls, size_t from, size_t end,
                                const std::string& name) {
    for (size_t step = nextRecordStep(calls, from, end); step < end;) {
        const std::string& path = changedBy(calls[step]);
        const size_t next = nextRecordStep(calls, step + 1, end);
        EXPECT_LT(findCall(calls, step, next, {"syncs", fs::path(path).parent_path().string()}), next)
            << name << ": '" << path << "' is not synced before the next step";
        step = next;
    }
}

/// The calls of one commit of the files `placed`, found in `calls` from `from` on, make it last, and no more than
/// that: before the first rename onto an output, the data of every new file and of each folder's record, which is
/// then put in its place, are written out, and the file system, a local one, is synced once; after the last, it is
/// synced once again; then the mark that commits the set is made and its folder synced (its own file first where the
/// order is not kept); and the records and the mark go without a sync. Where the order is not kept, each record's
/// folder is synced once it takes its place and once it goes, and each folder once what held content of the commit in
/// it went; on NFS, each file and folder is synced on its
/// own instead of the file system. Returns where the commit's calls end.
size_t expectLastingCommit(const std::vector<std::vector<std::string>>& calls, size_t from,
                           const std::set<std::string>& placed, const std::string& name, Keeps keeps,
                           bool createsFolders) {
    std::vector<size_t> moves;
    std::set<std::string> folders;
    for (size_t i = from; i < calls.size(); ++i)
        if (calls[i][0] == "moves" && placed.contains(calls[i][2])) {
            moves.push_back(i);
            folders.insert(fs::path(calls[i][2]).parent_path().string());
        }
    EXPECT_EQ(moves.size(), placed.size()) << name;
    if (moves.empty())
        return from;
    const size_t first = moves.front();
    const size_t last = moves.back();
    const bool asAWhole = keeps != Keeps::EACH_ON_ITS_OWN;
    std::vector<size_t> dataSyncs;
    for (const size_t move : moves) {
        dataSyncs.push_back(findCall(calls, from, first, {"syncs", calls[move][1]}));
        EXPECT_LT(dataSyncs.back(), first)
            << name << ": the data of '" << calls[move][2] << "' is not written before the first rename";
    }
    size_t firstRecord = first;
    for (const std::string& folder : folders) {
        const std::string record = folder + "/.vigil-gen.journal";
        size_t placedRecord = first;
        for (size_t i = from; i < first; ++i)
            if (calls[i][0] == "moves" && calls[i][2] == record)
                placedRecord = i;
        EXPECT_LT(placedRecord, first) << name << ": no record in '" << folder << "' before the first rename";
        firstRecord = std::min(firstRecord, placedRecord);
        if (placedRecord < first) {
            dataSyncs.push_back(findCall(calls, from, placedRecord, {"syncs", calls[placedRecord][1]}));
            EXPECT_LT(dataSyncs.back(), placedRecord)
                << name << ": the record of '" << folder << "' is not written before it takes its place";
        }
    }
    // The whole file system once, after all of it is written and before the records take their places.
    if (asAWhole) {
        const size_t wholeBefore = findCallWhere(calls, from, first, isWholeSync);
        EXPECT_LT(wholeBefore, firstRecord) << name << ": the file system is not synced before the first record";
        for (const size_t sync : dataSyncs)
            EXPECT_LT(sync, wholeBefore) << name << ": '" << calls[sync][1]
                                         << "' is written after the file system's sync";
    }
    if (keeps == Keeps::NO_ORDER)
        expectEachRecordStepSynced(calls, firstRecord, first, name);
    size_t syncsBefore = 0;
    for (size_t i = from; i < first; ++i)
        syncsBefore += isSync(calls[i]);
    const size_t expectedBefore =
        placed.size() + folders.size() + (asAWhole ? 1 : 0) + (keeps == Keeps::NO_ORDER ? folders.size() : 0);
    // On NFS, the folders above those that the run made are synced too.
    if (!asAWhole && createsFolders)
        EXPECT_GT(syncsBefore, expectedBefore) << name;
    else
        EXPECT_EQ(syncsBefore, expectedBefore) << name;

    // After the last, the file system once more, or each folder, then the mark.
    const size_t made = findCallWhere(calls, last, calls.size(), isMakingOfTheMark);
    if (asAWhole) {
        const size_t wholeAfter = findCallWhere(calls, last, calls.size(), isWholeSync);
        EXPECT_LT(wholeAfter, calls.size()) << name << ": the renames are not synced";
        EXPECT_LT(wholeAfter, made) << name << ": the mark is made before every rename is synced";
    } else {
        EXPECT_EQ(findCallWhere(calls, from, calls.size(), isWholeSync), calls.size())
            << name << ": NFS is synced as a whole";
        for (const std::string& folder : folders)
            EXPECT_LT(findCall(calls, last, made, {"syncs", folder}), made)
                << name << ": '" << folder << "' is not synced before the mark is made";
    }
    if (made == calls.size())
        return calls.size();
    const std::string mark = calls[made][1];
    const size_t moment = findCall(calls, made, calls.size(), {"syncs", fs::path(mark).parent_path().string()});
    EXPECT_LT(moment, calls.size()) << name << ": the mark's folder is not synced";
    size_t syncsAfter = 0;
    for (size_t i = last + 1; i <= std::min(moment, calls.size() - 1); ++i)
        syncsAfter += isSync(calls[i]);
    // Where the order is not kept, the mark's own file is synced before its folder.
    EXPECT_EQ(syncsAfter, asAWhole ? (keeps == Keeps::NO_ORDER ? 3u : 2u) : folders.size() + 1) << name;

    // The records go once the set is committed, and the mark after them, with no sync: whatever of that a power cut
    // undoes, the next run does again. Where the order is not kept, each removal lasts before the next.
    const size_t markRemoved = findCall(calls, moment, calls.size(), {"unlinks", mark});
    EXPECT_LT(markRemoved, calls.size()) << name << ": the mark stays";
    for (const std::string& folder : folders) {
        const size_t removed = findCall(calls, moment, calls.size(), {"unlinks", folder + "/.vigil-gen.journal"});
        EXPECT_LT(removed, markRemoved) << name << ": the record of '" << folder << "' does not go before the mark";
    }
    // Before the first record goes, what held the earlier or the new content goes in every folder, and where the order
    // is not kept, each folder where it went is synced first.
    const size_t firstRecordGone = nextRecordStep(calls, moment + 1, markRemoved);
    std::set<std::string> cleared;
    for (size_t i = moment + 1; i < markRemoved; ++i)
        if (calls[i][0] == "unlinks" && !isRecordOrMark(calls[i][1])) {
            EXPECT_LT(i, firstRecordGone) << name << ": '" << calls[i][1] << "' goes after a record";
            cleared.insert(fs::path(calls[i][1]).parent_path().string());
        }
    if (keeps == Keeps::NO_ORDER) {
        for (const std::string& folder : cleared)
            EXPECT_LT(findCall(calls, moment + 1, firstRecordGone, {"syncs", folder}), firstRecordGone)
                << name << ": the removals in '" << folder << "' are not synced before the first record goes";
        expectEachRecordStepSynced(calls, moment + 1, markRemoved, name);
    }
    size_t syncsAtTheEnd = 0;
    for (size_t i = moment + 1; i < std::min(markRemoved, calls.size()); ++i)
        syncsAtTheEnd += isSync(calls[i]);
    EXPECT_EQ(syncsAtTheEnd, keeps == Keeps::NO_ORDER ? cleared.size() + folders.size() : 0u)
        << name << ": the syncs after the set was committed";
    return markRemoved;
}

/// The outputs that `calls` move into place, but the trace.
std::set<std::string> placedIn(const std::vector<std::vector<std::string>>& calls, const fs::path& trace) {
    std::set<std::string> set;
    for (const std::vector<std::string>& call : calls)
        if (isRenameOntoAnOutput(call) && call[2] != trace.string())
            set.insert(call[2]);
    return set;
}

/// That a later run in a folder below `parent`, replacing an earlier one or into an empty folder, with `behaviours`,
/// makes its set and its trace last as `expectLastingCommit` tells.
void expectLastingRuns(const fs::path& parent, const std::string& behaviours, Keeps keeps, const std::string& name) {
    for (const bool replacing : {true, false}) {
        const std::string each = name + (replacing ? " replacing" : " into an empty folder");
        const TempDir work(parent);
        if (replacing)
            layEarlierRun(work.path());
        else
            utils::writeFile(work / "later.yaml", LATER);
        const CommandResult run =
            runOn({behaviours + "log-syncs"}, work.path(), {"later.yaml", "--trace", "trace.txt"});
        ASSERT_TRUE(succeeded(run)) << each;
        const std::vector<std::vector<std::string>> calls = syncLogOf(run.err);
        const std::set<std::string> set = placedIn(calls, work / "trace.txt");
        EXPECT_GT(set.size(), 80u) << each;
        const size_t end = expectLastingCommit(calls, 0, set, each + " set", keeps, !replacing);
        expectLastingCommit(calls, end, {(work / "trace.txt").string()}, each + " trace", keeps, false);
    }
}

TEST(OutputFileSystems, ARunThatSucceedsHasItsFilesOnDiskBeforeTheMomentThatCommitsThemAndSyncsNoMore) {
    // A power cut cannot be made here: the order of the calls that make files last is what tells that one would leave
    // a whole set. tmpfs keeps the order of its changes of names, as a journal does, and an NFS server makes each last.
    struct statfs system {};
    if (statfs(scratch().c_str(), &system) != 0 || system.f_type != TMPFS_MAGIC)
        GTEST_SKIP() << "no tmpfs at /dev/shm with room for the runs";
    expectLastingRuns(scratch(), "", Keeps::ORDER, "tmpfs");
    expectLastingRuns(scratch(), "nfs,", Keeps::EACH_ON_ITS_OWN, "nfs");
}

TEST(OutputFileSystems, ARunOnExt4SyncsEachChangeOfARecordOnlyWhereNoJournalKeepsTheirOrder) {
    if (const auto why = whyNoLoopFileSystem("ext4"))
        GTEST_SKIP() << *why;
    for (const bool journal : {true, false}) {
        const TempDir disk(scratch());
        const fs::path image = disk / "disk.img";
        std::vector<std::string> mkfs = {"mkfs.ext4", "-q", "-F"};
        if (!journal)
            mkfs.insert(mkfs.end(), {"-O", "^has_journal"});
        makeImage(image, 64, mkfs);
        const fs::path mounted = disk / "mounted";
        create_directory(mounted);
        LoopDevice(image).mountAt(mounted, "ext4");
        expectLastingRuns(mounted, "", journal ? Keeps::ORDER : Keeps::NO_ORDER,
                          journal ? "ext4" : "ext4 without a journal");
        unmount(mounted);
    }
}

TEST(OutputFileSystems, ARunOverTwoFileSystemsSyncsEachAndOrdersItsRecordsFromOneToTheOther) {
    if (const int refusal = privateMounts(); refusal != 0)
        GTEST_SKIP() << "this process cannot have mounts of its own: " << strerror(refusal);
    // Two tmpfs, each of which keeps its own order: only a change from one to the other needs a sync.
    const TempDir work(scratch());
    const fs::path docFolder = work / "doc";
    create_directory(docFolder);
    ASSERT_EQ(mount("tmpfs", docFolder.c_str(), "tmpfs", 0, nullptr), 0) << strerror(errno);
    const std::unique_ptr<const char, void (*)(const char*)> mounted(
        docFolder.c_str(), [](const char* target) { (void)umount2(target, MNT_DETACH); });
    layEarlierRun(work.path());
    const CommandResult run = runOn({"log-syncs"}, work.path(), {"later.yaml"});
    ASSERT_TRUE(succeeded(run)) << run.err;
    const std::vector<std::vector<std::string>> calls = syncLogOf(run.err);
    const std::string doc = docFolder.string();
    const auto onDoc = [&](const std::string& path) { return path == doc || path.starts_with(doc + '/'); };
    const auto firstRename = findCallWhere(calls, 0, calls.size(), isRenameOntoAnOutput);
    size_t lastRename = firstRename;
    for (size_t i = firstRename; i < calls.size(); ++i)
        if (isRenameOntoAnOutput(calls[i]))
            lastRename = i;
    const size_t made = findCallWhere(calls, lastRename, calls.size(), isMakingOfTheMark);
    ASSERT_LT(made, calls.size());
    // Each file system as a whole, before the first rename and after the last.
    for (const auto& [from, to, when] : {std::tuple{size_t(0), firstRename, "before the first rename"},
                                         std::tuple{lastRename, made, "before the mark"}})
        for (const bool second : {true, false})
            EXPECT_LT(findCallWhere(calls, from, to,
                                    [&](const std::vector<std::string>& call) {
                                        return isWholeSync(call) && onDoc(call[1]) == second;
                                    }),
                      to)
                << (second ? "doc/'s" : "the first") << " file system is not synced " << when;
    // From a record on one file system to the next on the other, the first lasts before the next is placed or goes.
    std::vector<size_t> steps;
    for (size_t i = nextRecordStep(calls, 0, calls.size()); i < calls.size();
         i = nextRecordStep(calls, i + 1, calls.size()))
        if (!isTemporary(changedBy(calls[i])))
            steps.push_back(i);
    size_t switches = 0;
    for (size_t i = 0; i + 1 < steps.size(); ++i) {
        const std::string& path = changedBy(calls[steps[i]]);
        const std::string& next = changedBy(calls[steps[i + 1]]);
        if (onDoc(path) == onDoc(next))
            continue;
        ++switches;
        const std::string folder = fs::path(path).parent_path().string();
        EXPECT_LT(findCall(calls, steps[i], steps[i + 1], {"syncs", folder}), steps[i + 1])
            << "'" << path << "' is not synced before '" << next << "'";
    }
    // Placed and removed, through the mark in the first folder.
    EXPECT_GE(switches, 2u);
}

/// After the calls that give earlier files back, from `from` on, each folder of `folders` is synced before its record
/// goes.
void expectLastingUndo(const std::vector<std::vector<std::string>>& calls, const std::set<std::string>& folders,
                       const std::string& name) {
    size_t lastGivenBack = 0;
    for (size_t i = 0; i < calls.size(); ++i)
        if (isRenameOntoAnOutput(calls[i]) && isTemporary(calls[i][1]))
            lastGivenBack = i;
    ASSERT_GT(lastGivenBack, 0u) << name << ": nothing was given back";
    for (const std::string& folder : folders) {
        const size_t removed =
            findCall(calls, lastGivenBack, calls.size(), {"unlinks", folder + "/.vigil-gen.journal"});
        EXPECT_LT(removed, calls.size()) << name << ": the record of '" << folder << "' stays";
        EXPECT_LT(findCall(calls, lastGivenBack, removed, {"syncs", folder}), removed)
            << name << ": '" << folder << "' is not synced between the last file given back and its record's removal";
    }
}

TEST(OutputFileSystems, AnUndoByTheRunOrByTheNextOneLastsBeforeTheRecordsGo) {
    for (const bool byTheNextRun : {false, true}) {
        const std::string name = byTheNextRun ? "by the next run" : "by the run";
        const EarlierRun work;
        CommandResult run;
        if (byTheNextRun) {
            ASSERT_NO_FATAL_FAILURE(killAtTheMiddleRename(work.path()));
            run = runOn({"log-syncs,commit-fails"}, work.path(), {"later.yaml"});
        } else {
            run = runOn({"log-syncs,rename-fails", MIDDLE_FILE}, work.path(), {"later.yaml"});
        }
        EXPECT_TRUE(failedWith(run, {"cannot be put in place", "Input/output error"})) << name << '\n' << run.err;
        const std::vector<std::vector<std::string>> calls = syncLogOf(run.err);
        std::set<std::string> folders;
        for (const std::vector<std::string>& call : calls)
            if (call[0] == "unlinks" && fs::path(call[1]).filename() == ".vigil-gen.journal")
                folders.insert(fs::path(call[1]).parent_path().string());
        EXPECT_GT(folders.size(), 5u) << name;
        expectLastingUndo(calls, folders, name);
    }
}

/// How an error names the user `uid`.
std::string userNamed(uid_t uid) {
    const passwd* account = getpwuid(uid);
    return account ? "the user '" + std::string(account->pw_name) + "' (uid " + std::to_string(uid) + ")"
                   : "the user of uid " + std::to_string(uid);
}

/// A run of the program that the test lets go on while it looks, stops or ends; killed if the test ends first.
class BackgroundRun {
public:
    BackgroundRun(const StandIn& standIn, const fs::path& work, const std::vector<std::string>& arguments,
                  const std::vector<std::string>& through = {})
        : m_child(start(standIn, work, arguments, m_logs.path(), through)) {}
    ~BackgroundRun() {
        if (m_status)
            return;
        (void)kill(m_child, SIGKILL);
        (void)waitForStatus(m_child);
    }
    BackgroundRun(const BackgroundRun&) = delete;
    BackgroundRun& operator=(const BackgroundRun&) = delete;

    [[nodiscard]] pid_t pid() const { return m_child; }
    [[nodiscard]] fs::path errors() const { return m_logs / "err"; }
    /// Waits until it stops: false if it ends instead.
    [[nodiscard]] bool stops() {
        int status = 0;
        if (waitpid(m_child, &status, WUNTRACED) == m_child && WIFSTOPPED(status))
            return true;
        m_status = status;
        return false;
    }
    void send(int signal) const { ASSERT_EQ(kill(m_child, signal), 0); }
    /// Waits for its end, for `limit` at the most: one that has not ended by then hangs, which fails the test, and is
    /// killed.
    CommandResult finish(std::chrono::seconds limit = std::chrono::seconds(300)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!m_status) {
            int status = 0;
            if (waitpid(m_child, &status, WNOHANG) == m_child) {
                m_status = status;
            } else if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the run hangs: it has not ended after " << limit.count() << " s";
                (void)kill(m_child, SIGKILL);
                m_status = waitForStatus(m_child);
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        return resultOf(*m_status, readFile(m_logs / "out"), readFile(m_logs / "err"));
    }

private:
    TempDir m_logs;
    pid_t m_child;
    std::optional<int> m_status;
};

TEST(OutputFileSystems, ARecordThatIsNoWholeRecordOfARunIsRefusedNamingItAndNothingMovesOrHangs) {
    // The folder of the fonts, whose files the killed run had not put in place yet, lies two below "doc/extern".
    const std::string folder = "doc/extern/assets/webfonts";
    const std::string stolen = "../../elsewhere/.stolen.vigil-gen-0123456789abcdef-1.tmp";
    struct Case {
        const char* name;
        /// Makes the record `record` what the case says; `elsewhere` is a folder outside the run's.
        std::function<void(const fs::path& record, const fs::path& elsewhere)> make;
        std::string complaint;
    };
    const std::string notAFile = "it is not a regular file, which every record is";
    const std::string damaged = "it is cut short or damaged";
    const Case cases[] = {
        {"a pipe",
         [](const fs::path& record, const fs::path&) {
             fs::remove(record);
             ASSERT_EQ(mkfifo(record.c_str(), 0644), 0);
         },
         notAFile},
        {"a folder",
         [](const fs::path& record, const fs::path&) {
             fs::remove(record);
             fs::create_directory(record);
         },
         notAFile},
        {"a link to a whole record elsewhere",
         [](const fs::path& record, const fs::path& elsewhere) {
             fs::rename(record, elsewhere / "record");
             fs::create_symlink(elsewhere / "record", record);
         },
         "it is a link, which no run makes"},
        {"a sparse file of 4 GB",
         [](const fs::path& record, const fs::path&) { ASSERT_EQ(truncate(record.c_str(), off_t(4) << 30), 0); },
         "it holds 4294967296 bytes, more than the 16777216 that a record may"},
        {"cut short",
         [](const fs::path& record, const fs::path&) {
             ASSERT_EQ(truncate(record.c_str(), off_t(fs::file_size(record) / 2)), 0);
         },
         damaged},
        // The last digit of when its run started: still of the record's form, told only by the checksum.
        {"with a changed byte",
         [](const fs::path& record, const fs::path&) {
             std::string bytes = readFile(record);
             bytes[bytes.find("\nmark ") - 1] ^= 1;
             utils::writeFile(record, bytes);
         },
         damaged},
        // Whole, but what it names as holding the new content of its first file is a file outside its folder, which
        // obeying it would remove.
        {"with a holder that leads out of its folder",
         [&](const fs::path& record, const fs::path&) {
             const fs::path outside = record.parent_path() / stolen;
             fs::create_directories(outside.parent_path());
             utils::writeFile(outside, "theirs\n");
             struct stat status {};
             ASSERT_EQ(lstat(outside.c_str(), &status), 0);
             utils::CommitRecord edited = utils::CommitRecord::decode(readFile(record));
             edited.steps.front().temporary = stolen;
             edited.steps.front().written = {uint64_t(status.st_size), status.st_mtim.tv_sec,
                                             uint32_t(status.st_mtim.tv_nsec), utils::checksumOf("theirs\n")};
             utils::writeFile(record, edited.encode());
         },
         "it names a file that no run writes, '" + stolen + "'"},
    };
    for (const Case& test : cases) {
        const EarlierRun work;
        killAtTheMiddleRename(work.path());
        const TempDir elsewhere;
        const fs::path record = recordIn(work / folder);
        test.make(record, elsewhere.path());
        // Compared without the record, which cannot be read whole if it is a pipe or 4 GB, and which stays.
        const TempDir parking;
        const auto withoutRecord = [&] {
            std::error_code gone;
            fs::rename(record, parking / "record", gone);
            EXPECT_FALSE(gone) << test.name << ": the record is gone";
            Fingerprint files = withoutLockFiles(fingerprint(work.path()));
            if (!gone)
                fs::rename(parking / "record", record);
            return files;
        };
        const Fingerprint before = withoutRecord();
        const Fingerprint outside = fingerprint(elsewhere.path());
        BackgroundRun run({}, work.path(), {"later.yaml", "--trace", "trace.txt"});
        const CommandResult refused = run.finish();
        EXPECT_TRUE(failedWith(
            refused, {"its record '" + record.string() + "': " + test.complaint + ", so nothing was changed"}))
            << test.name << '\n'
            << refused.err;
        // Met while the VHDL files are opened, yet the folder is the documentation's.
        EXPECT_THAT(refused.err, HasSubstr(", so nothing was changed (in the output of doc/path 'doc/')\n"))
            << test.name;
        // And the trace, opened first, failed for that folder's record, not for a fault of its own.
        EXPECT_THAT(refused.err,
                    HasSubstr("failed to open trace file trace.txt: cannot put back the earlier files of '" +
                              (work / folder).string() + "'"))
            << test.name;
        EXPECT_THAT(differences(before, withoutRecord()), IsEmpty()) << test.name;
        EXPECT_THAT(differences(outside, fingerprint(elsewhere.path())), IsEmpty()) << test.name;
    }
}

TEST(OutputFileSystems, ARecordOfAnotherUserInAStickyFolderIsRefusedNamingItsOwnerAndNoFileOfTheUserGoes) {
    if (geteuid() != 0)
        GTEST_SKIP() << "this test needs to be root, to give the files of a folder to one user and a record to another";
    const EarlierRun work;
    // The user's own file beside the outputs, which no run writes.
    utils::writeFile(work / "vhdl/my_top.vhd", "entity my_top is\nend entity;\n");
    ASSERT_EQ(chown(work.path().c_str(), RUNNER, RUNNER), 0);
    for (const auto& entry : fs::recursive_directory_iterator(work.path()))
        ASSERT_EQ(lchown(entry.path().c_str(), RUNNER, RUNNER), 0);
    // Everybody may write into it, and only the owner of a file may move it.
    ASSERT_EQ(chown((work / "vhdl").c_str(), 0, 0), 0);
    fs::permissions(work / "vhdl", fs::perms::all | fs::perms::sticky_bit);
    // What another user of the folder leaves there: a record of a commit that made the user's file and an earlier
    // output afresh, so that putting back the earlier files would remove them.
    utils::CommitRecord forged;
    forged.run = utils::currentRun();
    forged.folders = {"."};
    forged.mark = ".commit.vigil-gen-0123456789abcdef-0.tmp";
    for (const std::string place : {"my_top.vhd", "DavuRaviraVevo.vhd"}) {
        const fs::path file = work / "vhdl" / place;
        struct stat status {};
        ASSERT_EQ(lstat(file.c_str(), &status), 0);
        const std::string holder = '.' + place + ".vigil-gen-0123456789abcdef-";
        forged.steps.push_back({.place = place,
                                .temporary = holder + "1.tmp",
                                .aside = holder + "2.tmp",
                                .written = {uint64_t(status.st_size), status.st_mtim.tv_sec,
                                            uint32_t(status.st_mtim.tv_nsec), utils::checksumOf(readFile(file))}});
    }
    const fs::path record = recordIn(work / "vhdl");
    utils::writeFile(record, forged.encode());
    ASSERT_EQ(chown(record.c_str(), COLLEAGUE, COLLEAGUE), 0);
    fs::permissions(record, fs::perms(0644));
    const Fingerprint before = fingerprint(work.path());

    const CommandResult run = runOn({}, work.path(), {"later.yaml"}, runAs({RUNNER, RUNNER}));
    EXPECT_TRUE(failedWith(run, {"its record '" + record.string() + "': it belongs to " + userNamed(COLLEAGUE) +
                                 ", whose record is not obeyed in a folder where only the owner of a file may move "
                                 "it, so nothing was changed"}))
        << run.err;
    EXPECT_THAT(differences(before, fingerprint(work.path())), IsEmpty());
}

TEST(OutputFileSystems, AColleagueRecoversWhatAMemberKilledAmongTheRenamesLeftUnderAMaskThatKeepsOutOthers) {
    if (geteuid() != 0)
        GTEST_SKIP() << "this test needs to be root, to give the files to a team and run the program as two members";
    const auto member = runAs({RUNNER, RUNNER}, std::to_string(TEAM));
    const auto colleague = runAs({COLLEAGUE, COLLEAGUE}, std::to_string(TEAM));
    // A record that the colleague may not read, as a run that kept to the member's mask made it, is refused naming
    // whose it is.
    for (const bool recordReadable : {true, false}) {
        const std::string name = recordReadable ? "as the run left it" : "a record only the member may read";
        const EarlierRun work;
        // Each folder may be written by the team, each file is the team's.
        std::vector<fs::path> paths{work.path()};
        for (const auto& entry : fs::recursive_directory_iterator(work.path()))
            paths.push_back(entry.path());
        for (const fs::path& path : paths) {
            ASSERT_EQ(chown(path.c_str(), 0, TEAM), 0) << path;
            fs::permissions(path, fs::is_directory(path) ? fs::perms(0775) : fs::perms(0664));
        }
        const Fingerprint before = fingerprint(work.path());
        const unsigned at = middleRename();
        const mode_t mask = umask(077);
        const CommandResult ended =
            runOn({.behaviours = "fault-at-rename", .signal = SIGKILL, .at = at}, work.path(), {"later.yaml"}, member);
        umask(mask);
        ASSERT_TRUE(endedBy(ended, SIGKILL)) << name << '\n' << ended.err;
        // What the member made afresh only they may read.
        struct stat status {};
        ASSERT_EQ(lstat((work / "vhdl" / NEW_FILE).c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0600) << name;
        if (recordReadable) {
            expectTheNextRunPutsTheEarlierSetBack(work.path(), before, name, colleague);
            continue;
        }
        const fs::path record = recordIn(work / "vhdl");
        fs::permissions(record, fs::perms(0600));
        const Fingerprint crashed = withoutLockFiles(fingerprint(work.path()));
        const CommandResult refused = runOn({}, work.path(), {"later.yaml"}, colleague);
        EXPECT_TRUE(failedWith(refused, {"its record '" + record.string() + "': Permission denied; it belongs to " +
                                         userNamed(RUNNER) + ", so nothing was changed"}))
            << refused.err;
        EXPECT_THAT(differences(crashed, withoutLockFiles(fingerprint(work.path()))), IsEmpty()) << name;
    }
}

TEST(OutputFileSystems, WithoutLocksARunThatStartsWhileAnotherIsAmongItsRenamesLeavesThatOnesCommitAlone) {
    const EarlierRun work;
    BackgroundRun first({.behaviours = "no-locks,stop-at-rename", .at = middleRename()}, work.path(),
                        {"later.yaml", "--trace", "trace.txt"});
    ASSERT_TRUE(first.stops()) << readFile(first.errors());
    const Fingerprint during = fingerprint(work.path());
    const CommandResult second = runOn({"no-locks"}, work.path(), {"later.yaml"});
    EXPECT_TRUE(failedWith(second, {"' while a run that may still be under way puts its files there: its record '",
                                    "it was written by the run of process " + std::to_string(first.pid()) +
                                        ", which is still under way, so nothing was changed"}))
        << second.err;
    EXPECT_THAT(second.err, Not(HasSubstr("interrupted"))) << second.err;
    EXPECT_THAT(differences(during, fingerprint(work.path())), IsEmpty());

    first.send(SIGCONT);
    const CommandResult run = first.finish();
    EXPECT_TRUE(succeeded(run)) << run.err;
    const Fingerprint after = withoutSeeds(fingerprint(work.path()));
    EXPECT_THAT(differences(plainRuns(), after), IsEmpty());
    EXPECT_THAT(temporariesIn(after), IsEmpty());
}

TEST(OutputFileSystems, AnOutputEditedInPlaceAfterACrashStaysAndItsEarlierContentIsNamedUntilTheEditIsMovedAway) {
    // Edited in place, it keeps its inode; with its time set back, it has the size and time of what the run wrote, and
    // only its bytes tell it from that.
    for (const bool timeKept : {false, true}) {
        const std::string name = timeKept ? "its time kept" : "its time changed";
        const EarlierRun work;
        const Fingerprint before = fingerprint(work.path());
        killAtTheMiddleRename(work.path());
        const fs::path edited = work / "vhdl/DavuRaviraVevo.vhd";
        {
            struct stat written {};
            ASSERT_EQ(lstat(edited.c_str(), &written), 0);
            const char first = char(readFile(edited).front() ^ 1);
            const Opened file(edited, O_WRONLY);
            ASSERT_EQ(pwrite(file.fd(), &first, 1, 0), 1);
            const struct timespec times[] = {written.st_atim, written.st_mtim};
            if (timeKept) {
                ASSERT_EQ(futimens(file.fd(), times), 0);
            }
        }
        const Fingerprint crashed = withoutLockFiles(fingerprint(work.path()));

        const CommandResult next = runOn({}, work.path(), {"later.yaml"});
        const std::string kept = "' was changed since, and its earlier content is kept in '";
        EXPECT_TRUE(failedWith(next, {"'" + edited.string() + kept, "', so nothing was changed"})) << name << '\n'
                                                                                                   << next.err;
        if (next.err.find(kept) == std::string::npos)
            continue;
        const fs::path holder = quotedAfter(next.err, kept);
        EXPECT_EQ(holder.parent_path(), edited.parent_path()) << name;
        EXPECT_EQ(readFile(holder), before.at("vhdl/DavuRaviraVevo.vhd")) << name;
        EXPECT_THAT(differences(crashed, withoutLockFiles(fingerprint(work.path()))), IsEmpty()) << name;

        const TempDir keep;
        fs::rename(edited, keep / "edited.vhd");
        expectTheNextRunPutsTheEarlierSetBack(work.path(), before, name);
    }
}

TEST(OutputFileSystems, ARunWaitingAtItsCommitPutsBackWhatTheRunBeforeItLeftByDyingAmongItsRenames) {
    const EarlierRun work;
    const Fingerprint before = withoutSeeds(fingerprint(work.path()));
    // The first run holds the folders' locks in its commit while the next one writes its files and then waits at its
    // own commit; then the first dies among its renames.
    BackgroundRun first({.behaviours = "stop-at-rename", .at = middleRename()}, work.path(), {"later.yaml"});
    ASSERT_TRUE(first.stops()) << readFile(first.errors());
    BackgroundRun next({"stop-at-wait"}, work.path(), {"earlier.yaml"});
    ASSERT_TRUE(next.stops()) << readFile(next.errors());
    ASSERT_THAT(readFile(next.errors()), HasSubstr("waiting for another run"));
    first.send(SIGKILL);
    EXPECT_TRUE(endedBy(first.finish(), SIGKILL));
    next.send(SIGCONT);

    const CommandResult run = next.finish();
    EXPECT_TRUE(succeeded(run)) << run.err;
    EXPECT_EQ(restorationsIn(run.err), 1) << run.err;
    // The earlier set again, as the next run wrote it: nothing of the first run's is left.
    EXPECT_THAT(differences(before, withoutSeeds(fingerprint(work.path()))), IsEmpty());
}

TEST(OutputFileSystems, ARecordThatCannotBeClosedOrMadeToLastStopsTheRunBeforeItsFirstRename) {
    for (const char* behaviour : {"record-close-fails", "record-sync-fails"}) {
        const EarlierRun work;
        const Fingerprint before = fingerprint(work.path());
        const CommandResult run = runOn({std::string(behaviour) + ",log-renames"}, work.path(), {"later.yaml"});
        EXPECT_TRUE(failedWith(run, {"cannot write the record '" + work.path().string() + "/",
                                     "/.vigil-gen.journal' of the commit: Input/output error"}))
            << behaviour << '\n'
            << run.err;
        EXPECT_EQ(renamesOntoOutputsIn(run.err), 0) << behaviour;
        EXPECT_THAT(differences(before, fingerprint(work.path())), IsEmpty()) << behaviour;
    }
}

TEST(OutputFileSystems, ATemporarySwappedForALinkAsItMovesIsNotTakenForTheFileThatWasWritten) {
    // The temporary is the run's when it is checked, and a link to a file of another user's the moment after, as it
    // takes the place of an earlier file or of none. The link stays where it was moved, which is that user's doing.
    const std::pair<const char*, std::string> cases[] = {
        {FIRST_FILE, PATHS.at(FIRST_FILE)},
        {NEW_FILE, "vhdl/" + std::string(NEW_FILE)},
    };
    for (const auto& [file, place] : cases) {
        const EarlierRun work;
        const TempDir elsewhere;
        utils::writeFile(elsewhere / "victim", "theirs");
        Fingerprint before = fingerprint(work.path());
        const CommandResult run =
            runOn({"swap-at-rename", file, (elsewhere / "victim").string()}, work.path(), {"later.yaml"});
        EXPECT_TRUE(failedWith(run, {"(its file '" + place + "') cannot be put in place: '" + (work / place).string() +
                                     "' is not the file that was written, but another put there"}))
            << file;
        EXPECT_EQ(readFile(elsewhere / "victim"), "theirs") << file;
        Fingerprint after = fingerprint(work.path());
        EXPECT_EQ(after[place], "link to " + (elsewhere / "victim").string()) << file;
        // The earlier file waits under the name that the error gives, for its place to be freed.
        if (before.contains(place)) {
            ASSERT_THAT(run.err, HasSubstr("its earlier content is kept in '")) << file;
            EXPECT_EQ(readFile(quotedAfter(run.err, "its earlier content is kept in '")), before.at(place)) << file;
            before.erase(place);
        }
        for (const auto& [path, content] : before)
            EXPECT_EQ(after[path], content) << file << ": " << path;
    }
}

} // namespace
} // namespace tsvl::test
