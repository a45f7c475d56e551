#include "generator/support/GeneratorRun.h"
#include "generator/support/RunFolders.h"
#include "generator/support/StandInRuns.h"
#include "tsvl/files/OutputFile.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <optional>
#include <sched.h>
#include <set>
#include <sstream>
#include <sys/mount.h>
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

size_t countOf(std::string_view text, std::string_view part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

/// What the earlier run and then the later one leave in a folder on `standIn`, seeds aside.
Fingerprint runsOn(const StandIn& standIn, std::string* errors = nullptr) {
    const EarlierRun work(standIn);
    const CommandResult run = runOn(standIn, work.path(), {"later.yaml", "--trace", "trace.txt"});
    EXPECT_TRUE(succeeded(run)) << standIn.behaviours;
    if (errors)
        *errors = run.err;
    return withoutSeeds(fingerprint(work.path()));
}

/// What a plain earlier run and then a plain later one leave, which a run that is ended by a signal after its renames
/// or on another file system must leave too.
const Fingerprint& plainRuns() {
    static const Fingerprint files = runsOn({});
    return files;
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
    EXPECT_TRUE(failedWith(run, {"Could not open vcd file for writing!w\\x0aav\\x1b/PacketIFCoreFuzzing.vcd: its "
                                 "temporary '" +
                                     work.path().string() + "/w\\x0aav\\x1b/.PacketIFCoreFuzzing.vcd.",
                                 "' was replaced by another file"}));
    // The error is one line.
    EXPECT_EQ(std::count(run.err.begin() + long(run.err.find("error: ")), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(readFile(elsewhere / "victim"), "theirs");
}

/// The renames onto outputs that the stand-in told of in `errors`.
size_t renamesOntoOutputsIn(const std::string& errors) {
    return countOf(errors, "standin: renames onto '");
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
        const pid_t child = start({"log-renames"}, work.path(), {"later.yaml"}, logs.path());
        waitForText(logs / "err", "waiting for another run", std::chrono::seconds(60));
        remove(work / PATHS.at(file));
        create_directories(work / PATHS.at(file) / "theirs");
        Fingerprint before = fingerprint(work.path());
        std::erase_if(before, [](const auto& entry) {
            return isTemporary(entry.first) || entry.first.ends_with(".vigil-gen.lock");
        });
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

TEST(OutputFileSystems, ASignalAsALockFileIsMadeOrRemovedEndsTheRunAndLeavesNoLockFile) {
    // Each run makes and removes a lock file in each folder before it writes there, to clean it up. Without locks, it
    // removes one that it made at once.
    for (const char* system : {"", "no-locks,"})
        for (const char* moment : {"signal-at-lock", "signal-at-unlock"})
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

TEST(OutputFileSystems, AFileMadeAtTheNameOfANewOneBeforeItsRenameStaysAndEveryOtherFileIsGivenBack) {
    for (const char* system : {"", "no-noreplace,", "nfs,"}) {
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
        static const int privateMounts =
            unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 ? 0 : errno;
        if (privateMounts != 0) {
            m_refusal = strerror(privateMounts);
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

/// The lines of `errors` that tell of earlier files put back.
size_t restorationsIn(const std::string& errors) {
    return countOf(errors, "restored the earlier files of ");
}

/// A run of "later.yaml" in `work` that takes its folders, and so puts back what an interrupted run left there, and
/// then puts nothing in place: its first rename fails, and it gives back nothing.
CommandResult takeTheFolders(const fs::path& work) {
    const CommandResult run = runOn({"commit-fails"}, work, {"later.yaml"});
    EXPECT_TRUE(failedWith(run, {"cannot be put in place", "Input/output error"})) << run.err;
    return run;
}

/// After the later run ended in its commit: the next run puts back every earlier file as it was, says so in one
/// line, and then a run succeeds with the whole later set, and leaves no record and no temporary.
void expectTheNextRunPutsTheEarlierSetBack(const fs::path& work, const Fingerprint& before, const std::string& name) {
    const CommandResult next = takeTheFolders(work);
    EXPECT_EQ(restorationsIn(next.err), 1) << name << '\n' << next.err;
    EXPECT_THAT(next.err, HasSubstr("which an interrupted run had begun to replace\n")) << name;
    EXPECT_THAT(differences(before, fingerprint(work)), IsEmpty()) << name;

    const CommandResult later = runOn({}, work, {"later.yaml", "--trace", "trace.txt"});
    EXPECT_TRUE(succeeded(later)) << name;
    EXPECT_EQ(restorationsIn(later.err), 0) << name;
    const Fingerprint after = withoutSeeds(fingerprint(work));
    EXPECT_THAT(differences(plainRuns(), after), IsEmpty()) << name;
    EXPECT_THAT(temporariesIn(after), IsEmpty()) << name;
}

/// The renames onto outputs of a later run that replaces the earlier set: how many the stand-in counts.
unsigned renamesOfALaterRun() {
    const EarlierRun work;
    const CommandResult run = runOn({"log-renames"}, work.path(), {"later.yaml"});
    EXPECT_TRUE(succeeded(run));
    return unsigned(renamesOntoOutputsIn(run.err));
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
            const size_t from = run.err.find(kept) + kept.size();
            const fs::path holder = run.err.substr(from, run.err.find('\'', from) - from);
            EXPECT_TRUE(isTemporary(holder)) << holder;
            const std::string place = (holder.parent_path() / undone).string();
            EXPECT_THAT(run.err, HasSubstr("'" + place + "' could not be given back")) << name;
            EXPECT_EQ(readFile(holder), before.at(fs::relative(place, work.path()).string())) << name;
            expectTheNextRunPutsTheEarlierSetBack(work.path(), before, name);
        }
}

TEST(OutputFileSystems, ARecordRemovedBeforeTheUndoFailedIsWrittenAgainForTheNextRun) {
    // The first folder's record is gone when the removal of the next one fails, and then no earlier file can be given
    // back: the first folder's earlier files would be stale temporaries but for its record.
    const EarlierRun work;
    const Fingerprint before = fingerprint(work.path());
    const CommandResult run =
        runOn({.behaviours = "record-removal-fails,undo-fails", .undo = "*"}, work.path(), {"later.yaml"});
    EXPECT_TRUE(failedWith(run, {"the files of the run cannot be made to last", "for the next run to put back"}))
        << run.err;
    expectTheNextRunPutsTheEarlierSetBack(work.path(), before, "after the removal of a record failed");
}

TEST(OutputFileSystems, AFileMadeInThePlaceThatAnEarlierOneLeftOnNfsStaysAndTheEarlierOneIsNamed) {
    const EarlierRun work;
    Fingerprint before = fingerprint(work.path());
    const CommandResult run = runOn({"nfs,file-at-rename", MIDDLE_FILE}, work.path(), {"later.yaml"});
    const std::string place = (work / PATHS.at(MIDDLE_FILE)).string();
    EXPECT_TRUE(
        failedWith(run, {"cannot be put in place: '" + place + "', whose earlier file is now '", "File exists"}))
        << run.err;
    Fingerprint after = fingerprint(work.path());
    const auto aside = std::ranges::find_if(after, [](const auto& entry) { return isTemporary(entry.first); });
    ASSERT_NE(aside, after.end());
    EXPECT_EQ(aside->second, before.at(PATHS.at(MIDDLE_FILE)));
    EXPECT_THAT(run.err, HasSubstr(aside->first));
    after.erase(aside);
    // The record tells the next run where the earlier file is.
    const std::string record = fs::path(PATHS.at(MIDDLE_FILE)).parent_path() / ".vigil-gen.journal";
    EXPECT_EQ(after.erase(record), 1u);
    Fingerprint theirs = before;
    theirs[PATHS.at(MIDDLE_FILE)] = "theirs\n";
    EXPECT_THAT(differences(theirs, after), IsEmpty());

    // The next run neither replaces the other process's file nor forgets the earlier one; once that file is moved
    // away, the earlier one is put back.
    const CommandResult next = runOn({}, work.path(), {"later.yaml"});
    EXPECT_TRUE(failedWith(next, {"'" + place + "' was changed since, so its earlier content is kept in '"}))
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
        std::vector<std::string> call = {line.substr(9, line.find(' ', 9) - 9)};
        for (size_t open = line.find('\''); open != std::string::npos;
             open = line.find('\'', line.find('\'', open + 1) + 1))
            call.push_back(line.substr(open + 1, line.find('\'', open + 1) - open - 1));
        calls.push_back(std::move(call));
    }
    return calls;
}

/// The calls of one commit of the files `placed`, found in `calls` from `from` on, make it last: the data of every new
/// file, and the record of each folder, its data before its name, before the first rename onto an output, each folder
/// after the last and again after its record is removed. Returns where the commit's calls end.
size_t expectLastingCommit(const std::vector<std::vector<std::string>>& calls, size_t from,
                           const std::set<std::string>& placed, const std::string& name) {
    const auto find = [&](size_t start, size_t end, const std::vector<std::string>& call) {
        for (size_t i = start; i < end; ++i)
            if (calls[i] == call)
                return i;
        return calls.size();
    };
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
    for (const size_t move : moves)
        EXPECT_LT(find(from, first, {"syncs", calls[move][1]}), first)
            << name << ": the data of '" << calls[move][2] << "' is not synced before the first rename";
    size_t end = last;
    for (const std::string& folder : folders) {
        const std::string record = folder + "/.vigil-gen.journal";
        size_t placedRecord = first;
        for (size_t i = from; i < first; ++i)
            if (calls[i][0] == "moves" && calls[i][2] == record)
                placedRecord = i;
        EXPECT_LT(placedRecord, first) << name << ": no record in '" << folder << "' before the first rename";
        if (placedRecord < first) {
            EXPECT_LT(find(from, placedRecord, {"syncs", calls[placedRecord][1]}), placedRecord)
                << name << ": the record of '" << folder << "' is not on disk before it takes its place";
        }
        EXPECT_LT(find(placedRecord, first, {"syncs", folder}), first)
            << name << ": the record of '" << folder << "' is not synced before the first rename";
        const size_t removed = find(last, calls.size(), {"unlinks", record});
        EXPECT_LT(removed, calls.size()) << name << ": the record of '" << folder << "' stays";
        EXPECT_LT(find(last, removed, {"syncs", folder}), removed)
            << name << ": '" << folder << "' is not synced after the last rename, before its record goes";
        const size_t synced = find(removed, calls.size(), {"syncs", folder});
        EXPECT_LT(synced, calls.size()) << name << ": '" << folder << "' is not synced after its record went";
        end = std::max(end, synced);
    }
    return end;
}

TEST(OutputFileSystems, ARunThatSucceedsHasItsFilesOnDiskBeforeTheRecordsThatCouldUndoThemGo) {
    // A power cut cannot be made here: the order of the calls that make files last is what tells that one would leave
    // a whole set.
    for (const char* system : {"", "nfs,"}) {
        const EarlierRun work;
        const CommandResult run =
            runOn({std::string(system) + "log-syncs"}, work.path(), {"later.yaml", "--trace", "trace.txt"});
        ASSERT_TRUE(succeeded(run)) << system;
        const std::vector<std::vector<std::string>> calls = syncLogOf(run.err);
        std::set<std::string> set;
        for (const std::vector<std::string>& call : calls)
            if (call[0] == "moves" && !isTemporary(call[2]) && fs::path(call[2]).filename() != ".vigil-gen.journal" &&
                call[2] != (work / "trace.txt").string())
                set.insert(call[2]);
        EXPECT_GT(set.size(), 80u) << system;
        const size_t end = expectLastingCommit(calls, 0, set, std::string(system) + "set");
        expectLastingCommit(calls, end, {(work / "trace.txt").string()}, std::string(system) + "trace");
    }
}

} // namespace
} // namespace tsvl::test
