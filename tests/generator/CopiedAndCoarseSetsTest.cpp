// What tells an earlier content from a new one, where times are kept in whole seconds or copied so, or where the
// record names one file many times; and two interrupted sets whose folders overlap. Whatever happened, the runs after
// it leave in every folder one set whole and lose no earlier file.

#include "generator/support/GeneratorRun.h"
#include "generator/support/InterruptedSets.h"
#include "generator/support/LoopImages.h"
#include "generator/support/RunFolders.h"
#include "generator/support/StandInRuns.h"
#include "tsvl/files/CommitRecord.h"
#include "tsvl/files/FoundRecords.h"
#include "tsvl/files/OutputFile.h"

#include <gmock/gmock.h>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sstream>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tsvl::test {
namespace {

using namespace testing;
namespace fs = std::filesystem;

/// An ext4 on a loop image whose inodes have no room for the parts of a second, as `mkfs.ext4 -I 128` makes it: every
/// time of a file on it is whole seconds. Mounted while this lives.
class WholeSecondsDisk : public TempDir {
public:
    WholeSecondsDisk() {
        makeImage(*this / "seconds.img", 64, {"mkfs.ext4", "-q", "-F", "-I", "128"});
        create_directory(mounted());
        LoopDevice(*this / "seconds.img").mountAt(mounted(), "ext4");
    }
    ~WholeSecondsDisk() { (void)umount2(mounted().c_str(), 0); }
    WholeSecondsDisk(const WholeSecondsDisk&) = delete;
    WholeSecondsDisk& operator=(const WholeSecondsDisk&) = delete;

    [[nodiscard]] fs::path mounted() const { return *this / "mounted"; }
};

/// The first, the middle and the last of `renames`.
std::vector<unsigned> firstMiddleAndLast(unsigned renames) {
    return {1u, renames / 2, renames};
}

/// The last step of a run of "later.yaml" in a copy of `work` before it begins its first record: by then every
/// temporary is written, and the run has not yet taken the size and time of any file that it replaces.
unsigned lastStepBeforeTheRecords(const fs::path& work) {
    const TempDir probe(work.parent_path());
    copyInto(work, probe.path());
    const unsigned begun = stepBeginningTheRecords(stepsOfARun(probe.path()));
    return begun == 0 ? 0 : begun - 1;
}

/// Gives each file below `work` that a temporary of the run there is to replace the time of that temporary, as an
/// earlier run within the same second would have left it: how many it gave so.
size_t giveTheEarlierFilesTheTimesOfTheNew(const fs::path& work) {
    size_t given = 0;
    for (const auto& entry : fs::recursive_directory_iterator(work)) {
        const std::string name = entry.path().filename().string();
        if (!isTemporary(entry.path()) || isRecordOrItsTemporary(entry.path()))
            continue;
        const fs::path place = entry.path().parent_path() / name.substr(1, name.rfind(".vigil-gen-") - 1);
        struct stat written {};
        struct stat earlier {};
        if (lstat(entry.path().c_str(), &written) != 0 || lstat(place.c_str(), &earlier) != 0)
            continue;
        const timespec times[] = {{.tv_sec = 0, .tv_nsec = UTIME_OMIT}, written.st_mtim};
        EXPECT_EQ(utimensat(AT_FDCWD, place.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << place;
        ++given;
    }
    return given;
}

/// What the records below `work` say of the files that they replace: empty where each earlier content has the time of
/// the new one, and some hold other bytes, so that only what they hold tells the two apart.
std::string whyNotOneSecondIn(const fs::path& work) {
    size_t replacing = 0;
    size_t otherBytes = 0;
    for (const auto& entry : fs::recursive_directory_iterator(work)) {
        if (entry.path().filename() != ".vigil-gen.journal")
            continue;
        for (const utils::CommitStep& step : utils::CommitRecord::decode(readFile(entry.path())).steps) {
            if (!step.replaces)
                continue;
            ++replacing;
            if (step.earlier.seconds != step.written.seconds || step.earlier.nanoseconds != step.written.nanoseconds)
                return "the earlier '" + step.place + "' has a time of its own";
            otherBytes += step.earlier.checksum != step.written.checksum;
        }
    }
    if (replacing == 0)
        return "no record tells of a file that it replaces";
    return otherBytes == 0 ? "every earlier content holds the bytes of the new one" : "";
}

TEST(AClockOfWholeSeconds, RunsOfOneConfigurationInOneSecondKilledAmongTheRenamesLeaveOneWholeSetForTheNextRun) {
    if (const auto why = whyNoLoopFileSystem("ext4"))
        GTEST_SKIP() << "no file system of whole seconds can be made here: " << *why;
    const WholeSecondsDisk disk;
    unsigned renames = 0;
    unsigned beforeTheRecords = 0;
    {
        const TempDir probe(disk.mounted());
        utils::writeFile(probe / "later.yaml", EARLIER);
        ASSERT_TRUE(succeeded(runOn({}, probe.path(), {"later.yaml"})));
        struct stat status {};
        ASSERT_EQ(stat((probe / "vhdl/DavuRaviraVevo.vhd").c_str(), &status), 0);
        ASSERT_EQ(status.st_mtim.tv_nsec, 0) << "the disk keeps the parts of a second";
        renames = renamesOfARunIn(probe.path());
        beforeTheRecords = lastStepBeforeTheRecords(probe.path());
    }
    ASSERT_GT(renames, 40u);
    ASSERT_GT(beforeTheRecords, 0u);
    for (const unsigned at : firstMiddleAndLast(renames)) {
        const TempDir work(disk.mounted());
        utils::writeFile(work / "later.yaml", EARLIER);
        ASSERT_TRUE(succeeded(runOn({}, work.path(), {"later.yaml"})));
        const Fingerprint earlier = outputsIn(fingerprint(work.path()));
        // The second run in the second of the first, however long each takes: stopped once its files are written, it
        // finds the earlier ones as that second left them, and dies among its renames.
        const TempDir logs;
        const pid_t run =
            start({.behaviours = "stop-at-step,fault-at-rename", .signal = SIGKILL, .at = at, .stop = beforeTheRecords},
                  work.path(), {"later.yaml"}, logs.path());
        ASSERT_TRUE(stops(run)) << readFile(logs / "err");
        const size_t given = giveTheEarlierFilesTheTimesOfTheNew(work.path());
        ASSERT_EQ(kill(run, SIGCONT), 0);
        ASSERT_TRUE(endedBy(finish(run, logs.path()), SIGKILL)) << "at rename " << at << '\n' << readFile(logs / "err");
        EXPECT_GT(given, 40u);
        ASSERT_EQ(whyNotOneSecondIn(work.path()), "") << "killed at rename " << at;

        EXPECT_EQ(faultsAfterInterruption(work.path(), {earlier, withoutSeeds(earlier)}), "")
            << "killed at rename " << at << " of " << renames;
    }
}

/// A later run is killed at its first, middle and last rename in a folder of the earlier set, which `copy` then copies
/// into a new folder below `copies`: the runs in the copy give the earlier set back there, and lose no earlier file.
void expectOneWholeSetInEachCopy(const std::function<void(const fs::path& from, const fs::path& to)>& copy,
                                 const fs::path& copies) {
    const EarlierRun earlier;
    const Sets sets = setsOf(earlier.path());
    const unsigned renames = renamesOfARunIn(earlier.path());
    ASSERT_GT(renames, 40u);
    for (const unsigned at : firstMiddleAndLast(renames)) {
        const TempDir work;
        copyInto(earlier.path(), work.path());
        killAtRename(work.path(), at);
        const TempDir copied(copies);
        copy(work.path(), copied.path());
        EXPECT_EQ(faultsAfterInterruption(copied.path(), sets, Leaves::EARLIER), "")
            << "killed at rename " << at << " of " << renames;
    }
}

TEST(ACrashedFolderCopied, WithTarsTimesOfWholeSecondsLosesNoEarlierFileAndLeavesOneWholeSet) {
    const auto tar = [](const fs::path& from, const fs::path& to) {
        const CommandResult run = runCommand({"sh", "-c", "tar -cf - . | tar -xf - -C \"$0\"", to.string()}, from);
        ASSERT_EQ(run.exitCode, 0) << run.output();
        struct stat status {};
        ASSERT_EQ(stat((to / "vhdl/DavuRaviraVevo.vhd").c_str(), &status), 0);
        ASSERT_EQ(status.st_mtim.tv_nsec, 0) << "tar kept the parts of a second";
    };
    expectOneWholeSetInEachCopy(tar, fs::temp_directory_path());
}

TEST(ACrashedFolderCopied, WithCpOntoAnExt4OfWholeSecondsLosesNoEarlierFileAndLeavesOneWholeSet) {
    if (const auto why = whyNoLoopFileSystem("ext4"))
        GTEST_SKIP() << "no file system of whole seconds can be made here: " << *why;
    const WholeSecondsDisk disk;
    expectOneWholeSetInEachCopy(copyInto, disk.mounted());
}

/// Gives `work` and everything below it to the user RUNNER, and makes each output there one that its owner may write
/// but not read, from a time well before the later run's, as an earlier set's is.
void makeUnreadableToTheRunner(const fs::path& work) {
    ASSERT_EQ(chown(work.c_str(), RUNNER, RUNNER), 0);
    for (const auto& entry : fs::recursive_directory_iterator(work)) {
        ASSERT_EQ(lchown(entry.path().c_str(), RUNNER, RUNNER), 0) << entry.path();
        if (!entry.is_regular_file() || entry.path().extension() == ".yaml")
            continue;
        const timespec times[] = {{1'700'000'000, 123'456'789}, {1'700'000'000, 123'456'789}};
        ASSERT_EQ(utimensat(AT_FDCWD, entry.path().c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << entry.path();
        fs::permissions(entry.path(), fs::perms::owner_write);
    }
}

TEST(AnEarlierSetThatTheRunnerMayNotRead, KilledAmongTheRenamesIsPutBackWholeAlsoInACopyOfTarsWholeSeconds) {
    if (geteuid() != 0)
        GTEST_SKIP() << "this test needs to be root, to run the program as a user who may not read the earlier files";
    const auto runner = runAs({RUNNER, RUNNER});
    const EarlierRun earlier;
    makeUnreadableToTheRunner(earlier.path());
    const Sets sets = setsOf(earlier.path());
    const unsigned renames = renamesOfARunIn(earlier.path());
    ASSERT_GT(renames, 40u);
    for (const bool copied : {false, true}) {
        const std::string name = copied ? "copied with tar" : "where the run left it";
        const TempDir work;
        copyInto(earlier.path(), work.path());
        ASSERT_EQ(chown(work.path().c_str(), RUNNER, RUNNER), 0);
        // The later run gives each new file the mode of the file that it replaces: neither is readable to it.
        killAtRename(work.path(), renames / 2, "later.yaml", runner);
        const TempDir copy;
        if (copied) {
            const CommandResult tar =
                runCommand({"sh", "-c", "tar -cf - . | tar -xf - -C \"$0\"", copy.path().string()}, work.path());
            ASSERT_EQ(tar.exitCode, 0) << tar.output();
            ASSERT_EQ(chown(copy.path().c_str(), RUNNER, RUNNER), 0);
            struct stat status {};
            ASSERT_EQ(stat((copy / "vhdl/DavuRaviraVevo.vhd").c_str(), &status), 0);
            ASSERT_EQ(status.st_mtim.tv_nsec, 0) << "tar kept the parts of a second";
            ASSERT_EQ(status.st_mode & 0777, 0200u);
        }
        const fs::path folder = copied ? copy.path() : work.path();

        // The kill came before the mark: the next run puts the earlier set back whole, and then fails at its own
        // first rename.
        const CommandResult next = runOn({"commit-fails"}, folder, {"later.yaml"}, runner);
        EXPECT_TRUE(failedWith(next, {"cannot be put in place", "Input/output error"})) << name << '\n' << next.err;
        EXPECT_EQ(restorationsIn(next.err), 1) << name;
        EXPECT_THAT(differences(sets.earlier, outputsIn(fingerprint(folder))), IsEmpty()) << name;

        const CommandResult plain = runOn({}, folder, {"later.yaml"}, runner);
        EXPECT_TRUE(succeeded(plain)) << name << '\n' << plain.err;
        const Fingerprint after = fingerprint(folder);
        EXPECT_THAT(differences(sets.later, withoutSeeds(outputsIn(after))), IsEmpty()) << name;
        for (const auto& [path, what] : after)
            EXPECT_FALSE(isBookkeeping(path)) << name << ": " << path << " stays";
    }
}

/// The bytes that the stand-in told of reading from `file`.
uint64_t bytesReadFrom(const std::string& errors, const fs::path& file) {
    const std::string told = "standin: reads ";
    const std::string of = " bytes of '" + file.string() + "'";
    uint64_t bytes = 0;
    std::istringstream lines(errors);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with(told) && line.ends_with(of))
            bytes += std::stoull(line.substr(told.size()));
    return bytes;
}

TEST(ARecordOfTheUsersOwn, WhoseStepsNameOneLargeFileManyTimesIsRefusedNamingItAndReadsItAtMostOnce) {
    const EarlierRun work;
    // The user's own file beside the outputs, which no run writes, and a record that gives it as made afresh by each
    // of its steps: obeyed, it is read for each, and removed.
    const fs::path large = work / "vhdl/large.bin";
    std::string content(4 << 20, '\0');
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = char(i * 7 % 251);
    utils::writeFile(large, content);
    struct stat status {};
    ASSERT_EQ(lstat(large.c_str(), &status), 0);
    utils::CommitRecord record;
    record.run = utils::currentRun();
    record.folders = {"."};
    record.mark = ".commit.vigil-gen-0123456789abcdef-0.tmp";
    for (unsigned i = 0; i < 2000; ++i) {
        const std::string holder = ".large.bin.vigil-gen-0123456789abcdef-";
        record.steps.push_back({.place = "large.bin",
                                .temporary = holder + std::to_string(2 * i + 1) + ".tmp",
                                .aside = holder + std::to_string(2 * i + 2) + ".tmp",
                                .written = {uint64_t(status.st_size), status.st_mtim.tv_sec,
                                            uint32_t(status.st_mtim.tv_nsec), utils::checksumOf(content)}});
    }
    const fs::path recordFile = recordIn(work / "vhdl");
    utils::writeFile(recordFile, record.encode());
    const Fingerprint before = fingerprint(work.path());

    const CommandResult run = runOn({.behaviours = "log-reads", .file = "large.bin"}, work.path(), {"later.yaml"});
    EXPECT_TRUE(failedWith(run, {"'" + recordFile.string() + "'"})) << run.err.substr(0, 2000);
    EXPECT_LE(bytesReadFrom(run.err, large), content.size());
    EXPECT_THAT(differences(before, fingerprint(work.path())), IsEmpty());
}

/// The settings of a run whose VHDL goes into `vhdl`, its waveforms into `waveforms` and its pages into `doc`, or
/// nowhere; the later one's core differs in each file.
std::string configurationInto(const std::string& vhdl, const std::string& waveforms, bool later,
                              const std::string& doc = "") {
    return "synthesis_tool: ghdl\nfuzzing_test: {num_batches: 1, num_cycles_per_batch: 64}\n"
           "vhdl: {path: " +
           vhdl + "}\nwaveforms: {path: " + waveforms + "}\n" +
           (doc.empty() ? "doc: {disable: true}\n" : "doc: {path: " + doc + "}\n") +
           (later ? "instance: {/: {connection_addr_width: 3}}\n" : "");
}

/// The folders into which a run of `configuration` in `work` places its records, in the order in which it places
/// them, among `candidates`.
std::vector<std::string> orderOfRecords(const fs::path& work, const std::string& configuration,
                                        const std::vector<std::string>& candidates) {
    utils::writeFile(work / "probe.yaml", configuration);
    const std::vector<Step> steps = stepsOfARun(work, "probe.yaml");
    fs::remove(work / "probe.yaml");
    std::vector<std::string> order;
    for (const Step& step : steps)
        if (isPlacingOfARecord(step))
            if (const std::string folder = fs::path(step.paths[1]).parent_path();
                std::ranges::find(candidates, folder) != candidates.end() &&
                std::ranges::find(order, folder) == order.end())
                order.push_back(folder);
    return order;
}

/// The entries of `entries` below the folders `folders`, seeds aside, without what the runs keep for themselves.
Fingerprint within(const Fingerprint& entries, const std::vector<std::string>& folders) {
    Fingerprint found;
    for (const auto& [path, what] : withoutSeeds(outputsIn(entries)))
        for (const std::string& folder : folders)
            if (path.starts_with(folder + "/"))
                found.emplace(path, what);
    return found;
}

/// The records and temporaries among `entries`.
std::vector<std::string> recordsAndTemporariesIn(const Fingerprint& entries) {
    std::vector<std::string> found;
    for (const auto& [path, what] : entries)
        if (isTemporary(path) || fs::path(path).filename() == ".vigil-gen.journal")
            found.push_back(path);
    return found;
}

/// Two sets over the folders of `work`: A over its own VHDL and the shared waveforms, B over the same waveforms and a
/// VHDL of its own. A comes first in the order of A's folders, so that a run killed once its first record stands has
/// none in the shared one; where the shared folder comes in B's order is for the test to choose.
struct OverlappingSets {
    std::string vhdlA;
    std::string shared;
    std::string vhdlB;
    /// The folders as the earlier runs left them, and those of each set as a plain later run of it leaves them.
    Fingerprint start{};
    Fingerprint laterA{};
    Fingerprint laterB{};
};

OverlappingSets layOverlappingSets(const fs::path& work, bool sharedFirstInB) {
    for (const char* folder : {"one", "two", "three"})
        fs::create_directory(work / folder);
    // The runs take the folders in an order of their own, which a run into all three tells.
    const std::vector<std::string> order =
        orderOfRecords(work, configurationInto("one", "two", false, "three"), {"one", "two", "three"});
    EXPECT_EQ(order.size(), 3u);
    for (const std::string& folder : order)
        for (const auto& entry : fs::directory_iterator(work / folder))
            fs::remove_all(entry.path());
    OverlappingSets sets{
        .vhdlA = order.at(0), .shared = order.at(sharedFirstInB ? 1 : 2), .vhdlB = order.at(sharedFirstInB ? 2 : 1)};
    utils::writeFile(work / "a-earlier.yaml", configurationInto(sets.vhdlA, sets.shared, false));
    utils::writeFile(work / "a-later.yaml", configurationInto(sets.vhdlA, sets.shared, true));
    utils::writeFile(work / "b-earlier.yaml", configurationInto(sets.vhdlB, sets.shared, false));
    utils::writeFile(work / "b-later.yaml", configurationInto(sets.vhdlB, sets.shared, true));
    EXPECT_TRUE(succeeded(runOn({}, work, {"a-earlier.yaml"})));
    EXPECT_TRUE(succeeded(runOn({}, work, {"b-earlier.yaml"})));
    sets.start = fingerprint(work);
    for (const auto& [configuration, later] :
         {std::pair{"a-later.yaml", &sets.laterA}, {"b-later.yaml", &sets.laterB}}) {
        const TempDir probe;
        copyInto(work, probe.path());
        EXPECT_TRUE(succeeded(runOn({}, probe.path(), {configuration})));
        *later = fingerprint(probe.path());
    }
    return sets;
}

/// Kills a run of A in `work` once its first record stands, in its own VHDL folder, and then a run of B among its
/// renames: the shared folder holds B's record, and A's names it.
void interruptBoth(const fs::path& work, const OverlappingSets& sets) {
    unsigned firstRecord = 0;
    {
        const TempDir probe;
        copyInto(work, probe.path());
        for (const Step& step : stepsOfARun(probe.path(), "a-later.yaml"))
            if (firstRecord == 0 && isPlacingOfARecord(step))
                firstRecord = step.number;
    }
    ASSERT_NE(firstRecord, 0u);
    const CommandResult a = runOn({.behaviours = "kill-at-step,log-steps", .at = firstRecord}, work, {"a-later.yaml"});
    ASSERT_TRUE(endedBy(a, SIGKILL)) << a.err;
    const std::vector<Step> steps = stepsIn(a.err, work);
    ASSERT_FALSE(steps.empty());
    ASSERT_EQ(steps.back().paths.back(), recordIn(sets.vhdlA).string()) << describe(steps.back());

    const unsigned renames = renamesOfARunIn(work, "b-later.yaml");
    ASSERT_NO_FATAL_FAILURE(killAtRename(work, renames / 2, "b-later.yaml"));
    ASSERT_TRUE(fs::exists(recordIn(work / sets.vhdlA)));
    ASSERT_TRUE(fs::exists(recordIn(work / sets.vhdlB)));
    ASSERT_TRUE(fs::exists(recordIn(work / sets.shared)));
}

TEST(TwoInterruptedSetsWhoseFoldersOverlap, AreEachPutBackByARunOfEitherConfiguration) {
    for (const bool sharedFirstInB : {true, false})
        for (const bool runOfA : {true, false}) {
            const std::string name =
                std::string(sharedFirstInB ? "the shared folder first" : "the shared folder last") +
                " in B's order, a run of " + (runOfA ? "A" : "B") + " first";
            const TempDir work;
            const OverlappingSets sets = layOverlappingSets(work.path(), sharedFirstInB);
            interruptBoth(work.path(), sets);
            if (HasFatalFailure())
                return;

            const CommandResult first = runOn({}, work.path(), {runOfA ? "a-later.yaml" : "b-later.yaml"});
            EXPECT_TRUE(succeeded(first)) << name;
            // B had moved files in its own VHDL folder: those are put back, and told.
            EXPECT_THAT(lineWith(first.err, "restored the earlier files of "),
                        HasSubstr("'" + (work / sets.vhdlB).string() + "'"))
                << name << '\n'
                << first.err;
            const Fingerprint afterFirst = fingerprint(work.path());
            const std::string other = runOfA ? sets.vhdlB : sets.vhdlA;
            EXPECT_THAT(differences(within(sets.start, {other}), within(afterFirst, {other})), IsEmpty()) << name;
            const Fingerprint& ranLater = runOfA ? sets.laterA : sets.laterB;
            const std::vector<std::string> ran = {runOfA ? sets.vhdlA : sets.vhdlB, sets.shared};
            EXPECT_THAT(differences(within(ranLater, ran), within(afterFirst, ran)), IsEmpty()) << name;
            if (runOfA) {
                EXPECT_THAT(recordsAndTemporariesIn(afterFirst), IsEmpty()) << name;
            }

            const CommandResult second = runOn({}, work.path(), {runOfA ? "b-later.yaml" : "a-later.yaml"});
            EXPECT_TRUE(succeeded(second)) << name;
            const Fingerprint afterSecond = fingerprint(work.path());
            const Fingerprint& ranLast = runOfA ? sets.laterB : sets.laterA;
            const std::vector<std::string> last = {runOfA ? sets.vhdlB : sets.vhdlA, sets.shared};
            EXPECT_THAT(differences(within(ranLast, last), within(afterSecond, last)), IsEmpty()) << name;
            const std::string kept = runOfA ? sets.vhdlA : sets.vhdlB;
            EXPECT_THAT(differences(within(ranLater, {kept}), within(afterSecond, {kept})), IsEmpty()) << name;
            EXPECT_THAT(recordsAndTemporariesIn(afterSecond), IsEmpty()) << name;
        }
}

} // namespace
} // namespace tsvl::test
