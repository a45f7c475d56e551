// Disks that keep no modes of their own, as FAT, exFAT or NTFS through FUSE and the drives of Windows under WSL: each
// file shows the mode and the owner of its mount, so that its write bits tell nothing, and a change of a mode may be
// refused. A run takes its own records there, and still no other user's; where modes hold, write bits still count.

#include "generator/support/GeneratorRun.h"
#include "generator/support/InterruptedSets.h"
#include "generator/support/LoopImages.h"
#include "generator/support/RunFolders.h"
#include "generator/support/StandInRuns.h"
#include "tsvl/files/CommitRecord.h"
#include "tsvl/files/OutputFile.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <optional>
#include <sys/stat.h>

namespace tsvl::test {
namespace {

using namespace testing;
namespace fs = std::filesystem;

/// The stand-in of a disk that keeps no modes: every mode shows as 0777, and each change of one is refused.
constexpr const char* NO_MODES = "no-modes";
/// The same disk, of each kind: FUSE, of which only a probe tells whether modes hold, and FAT, whose kind tells.
constexpr const char* DISKS_WITHOUT_MODES[] = {NO_MODES, "no-modes,as-fat"};

/// Where a run is killed: among its renames, before its set is committed, or right after it makes the mark that
/// commits it.
struct Kill {
    const char* name;
    bool committed;
};
constexpr Kill KILLS[] = {{"among the renames", false}, {"just after the mark", true}};

/// The set that the next run must leave after `kill`.
Leaves leavesAfter(const Kill& kill) {
    return kill.committed ? Leaves::LATER : Leaves::EARLIER;
}

/// Kills the later run in `work`, on `behaviours` and through `through`, as `kill` tells; `markStep` is the step of its
/// mark.
void killThere(const fs::path& work, const Kill& kill, const std::string& behaviours, unsigned markStep,
               const std::vector<std::string>& through = {}) {
    const StandIn standIn =
        kill.committed
            ? StandIn{.behaviours = behaviours + ",kill-at-step", .at = markStep}
            : StandIn{.behaviours = behaviours + ",fault-at-rename", .signal = SIGKILL, .at = middleRename()};
    const CommandResult ended = runOn(standIn, work, {"later.yaml"}, through);
    ASSERT_TRUE(endedBy(ended, SIGKILL)) << kill.name << '\n' << ended.err;
    ASSERT_TRUE(fs::exists(recordIn(work / "vhdl"))) << kill.name << ": the killed run left no record";
}

TEST(DisksWithoutModes, AFirstRunAndOneThatReplacesItsFilesSucceedWhereEveryChangeOfAModeIsRefused) {
    const TempDir work;
    utils::writeFile(work / "earlier.yaml", EARLIER);
    utils::writeFile(work / "later.yaml", LATER);
    for (const char* configuration : {"earlier.yaml", "later.yaml"}) {
        const CommandResult run = runOn({NO_MODES}, work.path(), {configuration});
        EXPECT_TRUE(succeeded(run)) << configuration << '\n' << run.err;
        // The files that it replaced had no other mode to keep.
        EXPECT_THAT(run.err, Not(HasSubstr("the mode"))) << configuration;
    }
}

TEST(DisksWithoutModes, ASetKilledAmongItsRenamesOrJustAfterItsMarkIsDealtWithByTheNextRun) {
    for (const std::string disk : DISKS_WITHOUT_MODES)
        for (const Kill& kill : KILLS) {
            const EarlierRun work({disk});
            const Sets sets = setsOf(work.path());
            unsigned markStep = 0;
            if (kill.committed) {
                const TempDir probe;
                copyInto(work.path(), probe.path());
                markStep = stepMakingTheMark(stepsOfARun(probe.path(), "later.yaml", disk));
                ASSERT_GT(markStep, 0u);
            }
            ASSERT_NO_FATAL_FAILURE(killThere(work.path(), kill, disk, markStep));
            EXPECT_EQ(faultsAfterInterruption(work.path(), sets, leavesAfter(kill), disk), "")
                << disk << ", " << kill.name;
        }
}

TEST(DisksWithoutModes, WhereModesHoldARecordOrAMarkThatOthersMayWriteIsStillRefused) {
    struct Case {
        const char* name;
        Kill kill;
        /// The file of the set in `work` that others are let write, and how.
        std::function<fs::path(const fs::path&)> opened;
        fs::perms added;
    };
    const auto record = [](const fs::path& work) { return recordIn(work / "vhdl"); };
    const auto mark = [](const fs::path& work) {
        const utils::CommitRecord found = utils::CommitRecord::decode(readFile(recordIn(work / "vhdl")));
        return (work / "vhdl" / found.folders.front()).lexically_normal() / found.mark;
    };
    const Case cases[] = {
        {"a record that the group may write", KILLS[0], record, fs::perms::group_write},
        {"a mark that all may write", KILLS[1], mark, fs::perms::others_write},
    };
    for (const Case& test : cases) {
        const EarlierRun work;
        unsigned markStep = 0;
        if (test.kill.committed) {
            const TempDir probe;
            copyInto(work.path(), probe.path());
            markStep = stepMakingTheMark(stepsOfARun(probe.path()));
        }
        ASSERT_NO_FATAL_FAILURE(killThere(work.path(), test.kill, "", markStep));
        const fs::path opened = test.opened(work.path());
        fs::permissions(opened, test.added, fs::perm_options::add);
        const Fingerprint crashed = withoutLockFiles(fingerprint(work.path()));
        const CommandResult run = runOn({}, work.path(), {"later.yaml"});
        EXPECT_TRUE(failedWith(run, {"'" + opened.string() + "': others than its owner may write it"}))
            << test.name << '\n'
            << run.err;
        EXPECT_THAT(differences(crashed, withoutLockFiles(fingerprint(work.path()))), IsEmpty()) << test.name;
    }
}

/// An exFAT disk through FUSE: each `mount` a copy of one image that holds the files of a whole run from
/// "earlier.yaml", and the configuration "later.yaml".
class ExfatDisk : public TempDir {
public:
    ExfatDisk() {
        fs::permissions(path(), fs::perms(0755));
        fs::create_directory(mountPoint());
        makeImage(image(), 64, {"mkfs.exfat"});
        mountImage(image(), "");
        layEarlierRun(mountPoint());
        unmount();
    }
    ~ExfatDisk() { unmount(); }
    ExfatDisk(const ExfatDisk&) = delete;
    ExfatDisk& operator=(const ExfatDisk&) = delete;

    [[nodiscard]] fs::path mountPoint() const { return *this / "disk"; }
    /// Mounts a fresh copy of the image, with the mount options `options`.
    void mount(const std::string& options) {
        unmount();
        copyImage(image(), copy());
        mountImage(copy(), options);
    }
    /// Its unmount waits for FUSE to write out what it holds of a block device.
    void unmount() {
        if (std::exchange(m_mounted, false))
            test::unmount(mountPoint());
        std::error_code ignored;
        fs::remove(copy(), ignored);
    }

private:
    [[nodiscard]] fs::path image() const { return *this / "earlier.img"; }
    [[nodiscard]] fs::path copy() const { return *this / "mounted.img"; }
    void mountImage(const fs::path& file, const std::string& options) {
        LoopDevice(file).mountThrough(EXFAT_THROUGH_FUSE, options, mountPoint());
        m_mounted = true;
    }

    bool m_mounted = false;
};

TEST(DisksWithoutModes, OnExfatThroughFuseARunDealsWithTheSetsThatItsUserLeftAndNoOtherUsers) {
    if (const auto why = whyNoExfatThroughFuse())
        GTEST_SKIP() << "this test needs exFAT through FUSE: " << *why;
    ExfatDisk disk;
    const fs::path work = disk.mountPoint();
    for (const Kill& kill : KILLS) {
        disk.mount("");
        const Sets sets = setsOf(work);
        unsigned markStep = 0;
        if (kill.committed) {
            markStep = stepMakingTheMark(stepsOfARun(work));
            disk.mount("");
        }
        struct stat status {};
        ASSERT_EQ(stat((work / "vhdl").c_str(), &status), 0);
        ASSERT_EQ(status.st_mode & 0777, 0777u) << "exFAT through FUSE shows every mode as 0777 by default";
        ASSERT_NO_FATAL_FAILURE(killThere(work, kill, "", markStep));
        EXPECT_EQ(faultsAfterInterruption(work, sets, leavesAfter(kill)), "") << kill.name;
    }

    // Mounted for another user, the disk shows every file as theirs: what a run of root wrote there counts as a record
    // of that user, which root's next run refuses, and that user's deals with.
    const std::string forTheRunner = "uid=" + std::to_string(RUNNER) + ",gid=" + std::to_string(RUNNER);
    disk.mount(forTheRunner);
    const Sets sets = setsOf(work);
    ASSERT_NO_FATAL_FAILURE(killThere(work, KILLS[0], "", 0));
    const Fingerprint crashed = withoutLockFiles(fingerprint(work));
    const CommandResult refused = runOn({}, work, {"later.yaml"});
    EXPECT_TRUE(failedWith(refused, {"': it belongs to the user of uid " + std::to_string(RUNNER) +
                                     ", on a disk that keeps no modes of its own, where anyone may have written it: "
                                     "only a run of that user takes it there, so nothing was changed"}))
        << refused.err;
    EXPECT_THAT(differences(crashed, withoutLockFiles(fingerprint(work))), IsEmpty());
    EXPECT_EQ(faultsAfterInterruption(work, sets, Leaves::EARLIER, "", runAs({RUNNER, RUNNER})), "");
}

} // namespace
} // namespace tsvl::test
