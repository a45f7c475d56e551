// A run that replaces a set of outputs over several folders, ended after each of its steps: by SIGKILL, by a power cut
// on a file system of its own, then mounted again or copied. Whatever ends it, the runs after it leave in every folder
// one set whole: the earlier where it was ended before it made its mark, the later from then on.

#include "generator/support/GeneratorRun.h"
#include "generator/support/InterruptedSets.h"
#include "generator/support/LoopImages.h"
#include "generator/support/RunFolders.h"
#include "generator/support/StandInRuns.h"
#include "tsvl/files/OutputFile.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <tuple>

namespace tsvl::test {
namespace {

using namespace testing;
namespace fs = std::filesystem;

/// Each sweep over the steps of a run is split into this many test cases, which run side by side: the part `p` takes
/// the steps p + 1, p + 1 + PARTS, and so on.
constexpr unsigned PARTS = 16;
#ifdef __SANITIZE_ADDRESS__
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif
/// Under the sanitizers a run takes four times as long: there each part takes one of every eight of its steps, the
/// parts each another, and half of the chosen power cuts are made.
constexpr unsigned STRIDE = SANITIZED ? 8 : 1;
constexpr unsigned CUT_STRIDE = SANITIZED ? 2 : 1;

bool inPart(unsigned step, unsigned part) {
    return (step - 1) % PARTS == part && ((step - 1) / PARTS + part) % STRIDE == 0;
}

bool involvesRecord(const Step& step) {
    return std::ranges::any_of(step.paths, [](const fs::path& path) { return isRecordOrItsTemporary(path); });
}

bool isRenameOntoAnOutput(const Step& step) {
    static const std::set<std::string> renames = {"rename", "renameat", "renameat2", "link", "linkat"};
    return renames.contains(step.call) && step.paths.size() == 2 && !isBookkeeping(step.paths[1]);
}

bool isRemovalOfARecord(const Step& step) {
    return (step.call == "unlink" || step.call == "unlinkat" || step.call == "remove") && involvesRecord(step) &&
           !isTemporary(step.paths[0]);
}

/// Where in a replacing run it is ended.
enum class Moment {
    /// The last step that writes, syncs or places a record before the first rename onto an output.
    RECORDS_IN_PLACE,
    FIRST_RENAME,
    MIDDLE_RENAME,
    LAST_RENAME,
    /// The first removal of a record after the last rename.
    FIRST_RECORD_GONE,
};

std::string nameOf(Moment moment) {
    switch (moment) {
    case Moment::RECORDS_IN_PLACE: return "WithItsRecordsInPlace";
    case Moment::FIRST_RENAME: return "AfterItsFirstRename";
    case Moment::MIDDLE_RENAME: return "AfterItsMiddleRename";
    case Moment::LAST_RENAME: return "AfterItsLastRename";
    case Moment::FIRST_RECORD_GONE: return "AfterItsFirstRecordWent";
    }
    return "";
}

/// The number of the step of `steps` at `moment`; 0 if the run takes none there.
unsigned stepAt(const std::vector<Step>& steps, Moment moment) {
    std::vector<unsigned> renames;
    for (const Step& step : steps)
        if (isRenameOntoAnOutput(step))
            renames.push_back(step.number);
    if (steps.empty() || renames.empty())
        return 0;
    unsigned found = 0;
    switch (moment) {
    case Moment::FIRST_RENAME: return renames.front();
    case Moment::MIDDLE_RENAME: return renames[renames.size() / 2];
    case Moment::LAST_RENAME: return renames.back();
    case Moment::RECORDS_IN_PLACE:
        for (const Step& step : steps)
            if (step.number < renames.front() && involvesRecord(step))
                found = step.number;
        return found;
    case Moment::FIRST_RECORD_GONE:
        for (const Step& step : steps)
            if (step.number > renames.back() && isRemovalOfARecord(step))
                return step.number;
        return 0;
    }
    return 0;
}

/// A run of "later.yaml" that the stand-in was told to end by SIGKILL after a step.
struct Killed {
    /// The last step that it took, as it told it.
    std::string after;
    /// Empty if it ended so.
    std::string fault{};
    /// Every step that it took.
    std::vector<Step> steps{};
};

Killed killedRun(const fs::path& work, StandIn how) {
    how.behaviours += ",log-steps";
    const CommandResult run = runOn(how, work, {"later.yaml"});
    const std::vector<Step> steps = stepsIn(run.err, work);
    Killed killed{.after = steps.empty() ? "before its first step" : describe(steps.back()), .steps = steps};
    if (run.signal != SIGKILL)
        killed.fault = " the run was not killed: it ended with \"" + errorLineOf(run) + "\";";
    return killed;
}

/// A folder of the earlier set, made once for every try of a test, with the steps of a later run that replaces it and
/// the set that this leaves. Each try starts from a copy.
class Prepared {
public:
    Prepared() {
        layEarlierRun(m_folder.path());
        m_sets.earlier = outputsIn(fingerprint(m_folder.path()));
        const TempDir probe(scratch());
        copyInto(m_folder.path(), probe.path());
        m_steps = stepsOfARun(probe.path());
        m_sets.later = withoutSeeds(outputsIn(fingerprint(probe.path())));
    }

    [[nodiscard]] const fs::path& folder() const { return m_folder.path(); }
    [[nodiscard]] const Sets& sets() const { return m_sets; }
    [[nodiscard]] const std::vector<Step>& steps() const { return m_steps; }
    /// The step at `moment`, which the test cannot do without.
    [[nodiscard]] Step stepAt(Moment moment) const {
        const unsigned number = test::stepAt(m_steps, moment);
        if (number == 0)
            throw std::runtime_error("a replacing run takes no step at " + nameOf(moment));
        return m_steps.at(number - 1);
    }

private:
    TempDir m_folder{scratch()};
    Sets m_sets;
    std::vector<Step> m_steps;
};

const Prepared& prepared() {
    static const Prepared once;
    return once;
}

/// Fails with the `faults` of `tries` tries, if any: how many, and the first in full.
void expectNoFaults(const std::vector<std::string>& faults, size_t tries, const std::string& context) {
    constexpr size_t SHOWN = 16;
    if (faults.empty())
        return;
    std::string shown;
    for (size_t i = 0; i < std::min(faults.size(), SHOWN); ++i)
        shown += "\n  " + faults[i];
    ADD_FAILURE() << faults.size() << " of " << tries << " tries " << context << " went wrong:" << shown
                  << (faults.size() > SHOWN ? "\n  and more" : "");
}

/// Tries each of `steps` in `part`: `interrupt` kills a run in a folder of its own after it, which then holds one whole
/// set of `sets` for the next run: the one that the folders held before the run, `before`, where it was killed before
/// it made its mark, else the later.
void expectNoFaultsAfterEach(const std::vector<Step>& steps, unsigned part, const Sets& sets,
                             const std::function<Killed(const TempDir& work, const Step& step)>& interrupt,
                             const std::string& context, Leaves before = Leaves::EARLIER) {
    std::vector<std::string> faults;
    size_t tries = 0;
    for (const Step& step : steps) {
        if (!inPart(step.number, part))
            continue;
        ++tries;
        const TempDir work(scratch());
        const Killed killed = interrupt(work, step);
        const Leaves leaves = before == Leaves::LATER ? before : leftByAKillAfter(steps, step.number);
        const std::string fault =
            killed.fault.empty() ? faultsAfterInterruption(work.path(), sets, leaves) : killed.fault;
        if (!fault.empty())
            faults.push_back("killed after " + killed.after + ":" + fault);
    }
    expectNoFaults(faults, tries, context);
}

std::string partName(const TestParamInfo<unsigned>& info) {
    return "Part" + std::to_string(info.param);
}

class AReplacingRunKilledAfterAnyStep : public TestWithParam<unsigned> {};

TEST_P(AReplacingRunKilledAfterAnyStep, LeavesOneWholeSetForTheNextRun) {
    const Prepared& earlier = prepared();
    ASSERT_GT(earlier.steps().size(), 300u);
    const auto killedAfter = [&](const TempDir& work, const Step& step) {
        copyInto(earlier.folder(), work.path());
        return killedRun(work.path(), {.behaviours = "kill-at-step", .at = step.number});
    };
    expectNoFaultsAfterEach(earlier.steps(), GetParam(), earlier.sets(), killedAfter,
                            "of " + std::to_string(earlier.steps().size()) + " steps");
}

INSTANTIATE_TEST_SUITE_P(EveryStep, AReplacingRunKilledAfterAnyStep, Range(0u, PARTS), partName);

/// The run that takes the folders of a killed one, and so puts back what it left before it writes its own set, is
/// killed after each of its own steps. The run before it was killed where it left a commit to undo or to complete:
/// killed after its first step or its last, it left none, and what takes its folders then is a replacing run as above.
class ARecoveringRunKilledAfterAnyStep : public TestWithParam<std::tuple<Moment, unsigned>> {};

TEST_P(ARecoveringRunKilledAfterAnyStep, LeavesOneWholeSetForTheRunAfterIt) {
    const auto [moment, part] = GetParam();
    const Prepared& earlier = prepared();
    const Step first = earlier.stepAt(moment);
    const StandIn killedFirst = {.behaviours = "kill-at-step", .at = first.number};
    // Each try recovers the folder that the killed run itself left, not a copy of it, which a test of its own takes.
    const auto interrupted = [&](const TempDir& work) {
        copyInto(earlier.folder(), work.path());
        return killedRun(work.path(), killedFirst);
    };
    const TempDir probe(scratch());
    const Killed before = interrupted(probe);
    ASSERT_EQ(before.fault, "");
    const std::vector<Step> steps = stepsOfARun(probe.path());
    ASSERT_GT(steps.size(), 300u);

    const auto killedAfter = [&](const TempDir& work, const Step& step) {
        Killed killed = interrupted(work);
        if (killed.fault.empty())
            killed = killedRun(work.path(), {.behaviours = "kill-at-step", .at = step.number});
        return killed;
    };
    expectNoFaultsAfterEach(steps, part, earlier.sets(), killedAfter,
                            "of " + std::to_string(steps.size()) + " steps, after the run before it was killed after " +
                                before.after + ",",
                            leftByAKillAfter(earlier.steps(), first.number));
}

INSTANTIATE_TEST_SUITE_P(EveryStep, ARecoveringRunKilledAfterAnyStep,
                         Combine(Values(Moment::RECORDS_IN_PLACE, Moment::LAST_RENAME, Moment::FIRST_RECORD_GONE),
                                 Range(0u, PARTS)),
                         [](const TestParamInfo<std::tuple<Moment, unsigned>>& info) {
                             return "KilledFirst" + nameOf(std::get<0>(info.param)) + "_Part" +
                                    std::to_string(std::get<1>(info.param));
                         });

TEST(ACrashedFolder, CopiedWithAllItsAttributesLeavesOneWholeSetInTheCopyForTheNextRun) {
    const Prepared& earlier = prepared();
    for (const Moment moment : {Moment::RECORDS_IN_PLACE, Moment::FIRST_RENAME, Moment::MIDDLE_RENAME,
                                Moment::LAST_RENAME, Moment::FIRST_RECORD_GONE}) {
        const TempDir work(scratch());
        copyInto(earlier.folder(), work.path());
        const Killed killed =
            killedRun(work.path(), {.behaviours = "kill-at-step", .at = earlier.stepAt(moment).number});
        ASSERT_EQ(killed.fault, "") << killed.after;
        const TempDir copy(scratch());
        copyInto(work.path(), copy.path());
        EXPECT_EQ(faultsAfterInterruption(copy.path(), earlier.sets(),
                                          leftByAKillAfter(earlier.steps(), earlier.stepAt(moment).number)),
                  "")
            << "killed after " << killed.after;
    }
}

dev_t deviceOf(const fs::path& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0)
        throw std::system_error(errno, std::generic_category(), path.string());
    return status.st_dev;
}

/// A new image at `image` with an empty file system of `type`, ext4 or xfs.
void makeImageOf(const fs::path& image, const std::string& type) {
    // mkfs.xfs makes none smaller; the holes cost nothing.
    makeImage(image, type == "xfs" ? 320 : 64, {"mkfs." + type, "-q", type == "xfs" ? "-f" : "-F"});
}

/// The earlier set on a file system of `type` in an image, made once for every try of a test, with the steps of a
/// later run that replaces it there and the set that this leaves. Each try starts from a copy of the image.
class PreparedImage : public TempDir {
public:
    explicit PreparedImage(std::string type) : TempDir(scratch()), m_type(std::move(type)) {
        create_directory(mountPoint());
        makeImageOf(image(), m_type);
        LoopDevice(this->image()).mountAt(mountPoint(), m_type);
        create_directory(work());
        layEarlierRun(work());
        m_sets.earlier = outputsIn(fingerprint(work()));
        unmount(mountPoint());

        const fs::path probe = copy();
        LoopDevice(probe).mountAt(mountPoint(), m_type);
        m_steps = stepsOfARun(work());
        m_sets.later = withoutSeeds(outputsIn(fingerprint(work())));
        unmount(mountPoint());
        fs::remove(probe);
    }

    [[nodiscard]] const std::string& type() const { return m_type; }
    [[nodiscard]] fs::path mountPoint() const { return *this / "mounted"; }
    /// The run's folder on the mounted image.
    [[nodiscard]] fs::path work() const { return mountPoint() / "work"; }
    [[nodiscard]] const Sets& sets() const { return m_sets; }
    [[nodiscard]] const std::vector<Step>& steps() const { return m_steps; }
    /// A new copy of the image, holes kept.
    [[nodiscard]] fs::path copy() const {
        const fs::path copied = *this / ("copy-" + std::to_string(m_copies++) + ".img");
        copyImage(image(), copied);
        return copied;
    }

private:
    [[nodiscard]] fs::path image() const { return *this / "earlier.img"; }

    std::string m_type;
    Sets m_sets;
    std::vector<Step> m_steps;
    mutable unsigned m_copies = 0;
};

/// What goes wrong when a later run on a copy of `prepared` is ended as `how` tells after a step, and the image is
/// mounted again through another loop device, as after a reboot, where it must hold the set that `leaves` names:
/// empty if nothing does.
std::string faultsAfterACrashOnImage(const PreparedImage& prepared, const StandIn& how, Leaves leaves) {
    const fs::path image = prepared.copy();
    Killed killed;
    {
        LoopDevice(image).mountAt(prepared.mountPoint(), prepared.type());
        const dev_t before = deviceOf(prepared.work());
        killed = killedRun(prepared.work(), how);
        // Taken while the first still holds the image, so that it has another number.
        LoopDevice again(image);
        unmount(prepared.mountPoint());
        again.mountAt(prepared.mountPoint(), prepared.type());
        if (deviceOf(prepared.work()) == before)
            killed.fault += " the image was mounted again with the same device number;";
    }
    const std::string faults =
        killed.fault.empty() ? faultsAfterInterruption(prepared.work(), prepared.sets(), leaves) : killed.fault;
    unmount(prepared.mountPoint());
    fs::remove(image);
    return faults.empty() ? "" : "after " + killed.after + ":" + faults;
}

/// The steps of a replacing run where it is cut off: every one from just before its first record is written to just
/// after its first rename onto an output, and from its last rename to well after its last record goes; around its
/// middle rename; its last three steps; and one in every thirty-two.
std::vector<unsigned> chosenSteps(const std::vector<Step>& steps) {
    const auto count = unsigned(steps.size());
    unsigned firstRecord = 0;
    unsigned lastRecord = 0;
    for (const Step& step : steps)
        if (involvesRecord(step)) {
            firstRecord = firstRecord == 0 ? step.number : firstRecord;
            lastRecord = step.number;
        }
    std::set<unsigned> chosen;
    const auto span = [&](unsigned from, unsigned to) {
        for (unsigned step = std::max(from, 1u); step <= std::min(to, count); ++step)
            chosen.insert(step);
    };
    span(firstRecord - 1, stepAt(steps, Moment::FIRST_RENAME) + 1);
    span(stepAt(steps, Moment::LAST_RENAME), lastRecord + 16);
    const unsigned middle = stepAt(steps, Moment::MIDDLE_RENAME);
    span(middle - 1, middle + 1);
    span(count - 2, count);
    for (unsigned step = 1; step <= count; step += std::max(count / 32, 1u))
        chosen.insert(step);
    return {chosen.begin(), chosen.end()};
}

constexpr unsigned POWER_CUT_PARTS = 4;

/// A power cut: the file system is shut down without writing its journal out, then the image is mounted again through
/// another loop device, as after a reboot, which gives it another device number.
class APowerCut : public TestWithParam<std::tuple<std::string, unsigned>> {};

TEST_P(APowerCut, AfterAStepOfAReplacingRunLeavesOneWholeSetOnceTheDiskIsMountedAgain) {
    const auto& [type, part] = GetParam();
    if (const auto why = whyNoLoopFileSystem(type))
        GTEST_SKIP() << "no power cut can be made on " << type << " here: " << *why;
    const PreparedImage prepared(type);
    ASSERT_GT(prepared.steps().size(), 300u);
    const std::vector<unsigned> chosen = chosenSteps(prepared.steps());
    std::vector<std::string> faults;
    size_t tries = 0;
    for (size_t i = part; i < chosen.size(); i += POWER_CUT_PARTS * CUT_STRIDE, ++tries) {
        // Cut between the making of the mark and the sync of its folder, the mark may or may not have reached the disk,
        // and either set is whole.
        const std::string fault = faultsAfterACrashOnImage(
            prepared, {.behaviours = "power-cut-at-step", .victim = prepared.work().string(), .at = chosen[i]},
            leftByAPowerCutAfter(prepared.steps(), chosen[i]));
        if (!fault.empty())
            faults.push_back("cut off " + fault);
    }
    expectNoFaults(faults, tries,
                   "of " + std::to_string(chosen.size()) + " chosen among " + std::to_string(prepared.steps().size()) +
                       " steps");
}

INSTANTIATE_TEST_SUITE_P(OnLoopImages, APowerCut, Combine(Values("ext4", "xfs"), Range(0u, POWER_CUT_PARTS)),
                         [](const TestParamInfo<std::tuple<std::string, unsigned>>& info) {
                             return std::get<0>(info.param) + "_Part" + std::to_string(std::get<1>(info.param));
                         });

TEST(AFileSystemMountedAgain, WithAnotherDeviceNumberAfterAKillLeavesOneWholeSetForTheNextRun) {
    if (const auto why = whyNoLoopFileSystem("ext4"))
        GTEST_SKIP() << "no file system can be mounted again here: " << *why;
    const PreparedImage prepared("ext4");
    for (const Moment moment : {Moment::RECORDS_IN_PLACE, Moment::MIDDLE_RENAME, Moment::FIRST_RECORD_GONE}) {
        const unsigned step = stepAt(prepared.steps(), moment);
        ASSERT_NE(step, 0u) << nameOf(moment);
        EXPECT_EQ(faultsAfterACrashOnImage(prepared, {.behaviours = "kill-at-step", .at = step},
                                           leftByAKillAfter(prepared.steps(), step)),
                  "")
            << "killed " << nameOf(moment);
    }
}

/// The folders of the set that are each a disk of their own in `PreparedDisks`, in the order of a commit's records:
/// the devices of loop images sort before that of the scratch file system, and the one attached first before the other.
/// So the first is the folder of the mark, and the second another.
constexpr std::array<std::string_view, 2> DISKS = {"vhdl", "waveforms"};

/// Mounts each of `images`, file systems of the kind `type`, at its folder of `DISKS` in `work`, each through a loop
/// device of its own, attached in that order.
void mountDisks(const std::array<fs::path, 2>& images, const fs::path& work, const std::string& type) {
    // Another test may free a loop device between the two: the second then gets the lower number, and they are
    // mounted again, at most 20 times, until they sort as the folders must.
    for (int attempt = 0;; ++attempt) {
        {
            LoopDevice first(images[0]);
            LoopDevice second(images[1]);
            first.mountAt(work / DISKS[0], type);
            second.mountAt(work / DISKS[1], type);
        }
        if (deviceOf(work / DISKS[0]) < deviceOf(work / DISKS[1]) || attempt == 20)
            return;
        unmount(work / DISKS[1]);
        unmount(work / DISKS[0]);
    }
}

/// A set of outputs whose folders `DISKS` are each a disk of its own, mounted for one try: a copy of a folder of the
/// scratch file system and of its images. A disk can be taken away, which leaves its empty mount point, or have
/// another disk mounted in its place, and be brought back, checked first as after a failure, through another loop
/// device.
class SetOnDisks {
public:
    SetOnDisks(const fs::path& folder, const std::array<fs::path, 2>& images, std::string type)
        : m_type(std::move(type)) {
        copyInto(folder, work());
        for (size_t i = 0; i < images.size(); ++i) {
            m_images[i] = m_copies / ("disk-" + std::to_string(i) + ".img");
            copyImage(images[i], m_images[i]);
        }
        mountDisks(m_images, work(), m_type);
        m_mounted = {true, true};
    }
    ~SetOnDisks() {
        for (size_t i = m_mounted.size(); i-- > 0;)
            if (m_mounted[i] || m_standingIn)
                (void)umount2(disk(i).c_str(), MNT_DETACH);
        if (!m_whole.empty())
            (void)umount2(m_whole.c_str(), MNT_DETACH);
    }
    SetOnDisks(const SetOnDisks&) = delete;
    SetOnDisks& operator=(const SetOnDisks&) = delete;

    [[nodiscard]] const fs::path& work() const { return m_work.path(); }
    /// The folder that the disk `i` is mounted at.
    [[nodiscard]] fs::path disk(size_t i) const { return work() / DISKS[i]; }

    void takeAway(size_t i) {
        unmount(disk(i));
        m_mounted[i] = false;
    }
    /// Mounts a new disk of no set in place of the disk `i`.
    void standIn(size_t i) {
        takeAway(i);
        const fs::path other = m_copies / "other.img";
        makeImageOf(other, m_type);
        LoopDevice(other).mountAt(disk(i), m_type);
        m_standingIn = true;
    }
    /// Mounts, in place of the disk `i`, a new folder of that disk: as where the disk is mounted one folder too deep.
    void mountAnotherFolderOf(size_t i) {
        takeAway(i);
        const fs::path whole = m_copies / "whole";
        create_directory(whole);
        LoopDevice(m_images[i]).mountAt(whole, m_type);
        create_directory(whole / "another");
        if (mount((whole / "another").c_str(), disk(i).c_str(), nullptr, MS_BIND, nullptr) != 0)
            throw std::system_error(errno, std::generic_category(), "mount --bind");
        m_whole = whole;
        m_standingIn = true;
    }
    void bringBack(size_t i) {
        if (std::exchange(m_standingIn, false))
            unmount(disk(i));
        if (!m_whole.empty()) {
            fs::remove(m_whole / "another");
            unmount(std::exchange(m_whole, {}));
        }
        // xfs replays its log as it is mounted.
        const CommandResult checked =
            m_type == "xfs" ? CommandResult{} : runCommand({programNamed("e2fsck"), "-fy", m_images[i]});
        // 1: errors were corrected.
        if (checked.exitCode > 1)
            throw std::runtime_error("e2fsck: " + checked.output());
        LoopDevice(m_images[i]).mountAt(disk(i), m_type);
        m_mounted[i] = true;
    }

private:
    TempDir m_copies{scratch()};
    TempDir m_work{scratch()};
    std::array<fs::path, 2> m_images;
    std::array<bool, 2> m_mounted{};
    std::string m_type;
    bool m_standingIn = false;
    /// Where the whole of a disk is mounted while a folder of it stands in for it.
    fs::path m_whole;
};

/// The earlier set in a folder of the scratch file system whose folders `DISKS` are each an image of its own, ext4 or
/// `type`, made once for every try of a test, with the steps of a later run that replaces it and the set that this
/// leaves.
class PreparedDisks {
public:
    explicit PreparedDisks(std::string type = "ext4") : m_type(std::move(type)) {
        for (size_t i = 0; i < m_images.size(); ++i) {
            m_images[i] = m_imageFolder / ("disk-" + std::to_string(i) + ".img");
            makeImageOf(m_images[i], m_type);
            create_directory(m_folder / DISKS[i]);
        }
        mountDisks(m_images, m_folder.path(), m_type);
        layEarlierRun(m_folder.path());
        m_sets.earlier = outputsIn(fingerprint(m_folder.path()));
        for (size_t i = m_images.size(); i-- > 0;)
            unmount(m_folder / DISKS[i]);

        const SetOnDisks probe = set();
        m_steps = stepsOfARun(probe.work());
        m_sets.later = withoutSeeds(outputsIn(fingerprint(probe.work())));
    }

    /// A new try.
    [[nodiscard]] SetOnDisks set() const { return {m_folder.path(), m_images, m_type}; }
    [[nodiscard]] const Sets& sets() const { return m_sets; }
    [[nodiscard]] const std::vector<Step>& steps() const { return m_steps; }

private:
    std::string m_type;
    TempDir m_imageFolder{scratch()};
    TempDir m_folder{scratch()};
    std::array<fs::path, 2> m_images;
    Sets m_sets;
    std::vector<Step> m_steps;
};

bool isRemovalOfTheMark(const Step& step) {
    return isOfTheMark(step) && step.call.starts_with("unlink");
}

/// The steps of `steps` from the one that makes the mark to the one that removes it, or to the last if none does.
std::vector<Step> stepsFromTheMark(const std::vector<Step>& steps) {
    const auto made = std::ranges::find_if(steps, isOfTheMark);
    const auto removed = std::find_if(made, steps.end(), isRemovalOfTheMark);
    return {made, removed == steps.end() ? removed : removed + 1};
}

/// Empty if the mark that `steps` make is in the first folder of `DISKS`, as the tests of the disks take it to be.
std::string markMisplacedIn(const std::vector<Step>& steps) {
    const auto made = std::ranges::find_if(steps, isOfTheMark);
    if (made == steps.end() || fs::path(made->paths[0]).parent_path() == DISKS[0])
        return "";
    return " the mark was made in '" + fs::path(made->paths[0]).parent_path().string() + "', not on the first disk;";
}

/// Why the folders of `DISKS` cannot be each a disk of its own here, if they cannot.
std::optional<std::string> whyNoDisks(const std::string& type = "ext4") {
    if (const auto why = whyNoLoopFileSystem(type))
        return why;
    if (programNamed("e2fsck").empty())
        return "e2fsck is missing (package e2fsprogs)";
    return std::nullopt;
}

constexpr unsigned DISK_PARTS = 4;

std::string diskName(const TestParamInfo<std::tuple<size_t, unsigned>>& info) {
    return (std::get<0>(info.param) == 0 ? std::string("TheFirstFolder") : std::string("AnotherFolder")) + "_Part" +
           std::to_string(std::get<1>(info.param));
}

/// Of `steps`, those among the renames before the mark where a try of the disks is worth its time: each placing of a
/// record, the first, the middle and the last rename onto an output, and the step just before the mark.
std::vector<Step> stepsAmongTheRenames(const std::vector<Step>& steps) {
    const auto mark = std::ranges::find_if(steps, isOfTheMark);
    std::vector<Step> renames;
    for (auto step = steps.begin(); step != mark; ++step)
        if (isRenameOntoAnOutput(*step))
            renames.push_back(*step);
    std::set<unsigned> chosen;
    for (auto step = steps.begin(); step != mark; ++step)
        if (isPlacingOfARecord(*step))
            chosen.insert(step->number);
    if (!renames.empty())
        chosen.insert({renames.front().number, renames[renames.size() / 2].number, renames.back().number});
    if (mark != steps.begin())
        chosen.insert(std::prev(mark)->number);
    std::vector<Step> taken;
    for (const Step& step : steps)
        if (chosen.contains(step.number))
            taken.push_back(step);
    return taken;
}

/// The steps of `steps` after which the folder `away` holds a part of the set, its record or, the first folder, the
/// mark, while another folder holds a record: a run that does not see that folder must touch none of them.
std::set<unsigned> stepsWhereOthersNeed(const std::vector<Step>& steps, std::string_view away, bool first) {
    std::set<std::string> recorded;
    bool marked = false;
    std::set<unsigned> needed;
    for (const Step& step : steps) {
        if (isPlacingOfARecord(step))
            recorded.insert(fs::path(step.paths[1]).parent_path().string());
        if (isRemovalOfARecord(step))
            recorded.erase(fs::path(step.paths[0]).parent_path().string());
        if (isOfTheMark(step))
            marked = !isRemovalOfTheMark(step);
        const bool holds = recorded.contains(std::string(away)) || (first && marked);
        if (holds && std::ranges::any_of(recorded, [&](const std::string& folder) { return folder != away; }))
            needed.insert(step.number);
    }
    return needed;
}

/// A folder of the set is a disk of its own, the first folder or another. The run is killed among its renames, at the
/// moment that commits the set or after it, and that disk is away for the next run, its empty mount point left or
/// another disk mounted there; it is back for the run after that. While that folder holds a part of the set that the
/// others need, the run between refuses, naming it, and changes nothing. The set stays whole: the later one where it
/// was committed.
class AFolderOnADiskOfItsOwn : public TestWithParam<std::tuple<size_t, unsigned, std::string>> {};

TEST_P(AFolderOnADiskOfItsOwn, AwayAfterAKillAmongTheRenamesOrAfterThemLeavesTheSetWholeOnceItIsBack) {
    const auto& [away, part, type] = GetParam();
    if (const auto why = whyNoDisks(type))
        GTEST_SKIP() << "no folder can be a disk of its own here: " << *why;
    const PreparedDisks prepared(type);
    ASSERT_EQ(markMisplacedIn(prepared.steps()), "");
    const std::vector<Step> before = stepsAmongTheRenames(prepared.steps());
    std::vector<Step> chosen = stepsFromTheMark(prepared.steps());
    ASSERT_GT(before.size(), 4u);
    ASSERT_GT(chosen.size(), 50u);
    const std::set<unsigned> needed = stepsWhereOthersNeed(prepared.steps(), DISKS[away], away == 0);
    chosen.insert(chosen.begin(), before.begin(), before.end());
    std::vector<std::string> faults;
    size_t tries = 0;
    size_t refusals = 0;
    for (size_t i = part; i < chosen.size(); i += DISK_PARTS * CUT_STRIDE, ++tries) {
        SetOnDisks set = prepared.set();
        const unsigned at = chosen[i].number;
        const Killed killed = killedRun(set.work(), {.behaviours = "kill-at-step", .at = at});
        std::string fault = killed.fault + markMisplacedIn(killed.steps);
        const bool another = at % 2 == 1;
        if (another)
            set.standIn(away);
        else
            set.takeAway(away);
        // The lock files that the killed run left are no part of the set: whoever takes a folder's lock removes them.
        const Fingerprint left = needed.contains(at) ? withoutLockFiles(fingerprint(set.work())) : Fingerprint{};
        // A run that would put nothing in place: what it recovers is all that it changes.
        const CommandResult meanwhile = runOn({"commit-fails"}, set.work(), {"later.yaml"});
        if (needed.contains(at)) {
            ++refusals;
            if (!static_cast<bool>(failedWith(meanwhile, {"one of whose folders is '" + set.disk(away).string(),
                                                          "disk that the run wrote it on is not mounted there, mount "
                                                          "it there again"})))
                fault += " the run did not refuse naming that folder and saying to mount its disk;";
            if (const auto changed = differences(left, withoutLockFiles(fingerprint(set.work()))); !changed.empty())
                fault += " the run changed " + std::to_string(changed.size()) + " files, as " + changed.front() + ";";
        }
        set.bringBack(away);
        if (fault.empty())
            fault = faultsAfterInterruption(set.work(), prepared.sets(), leftByAKillAfter(prepared.steps(), at));
        if (!fault.empty())
            faults.push_back("killed after " + killed.after + ", the run while '" + std::string(DISKS[away]) +
                             (another ? "' had another disk in its place" : "' was away") + " ending with \"" +
                             errorLineOf(meanwhile) + "\":" + fault);
    }
    EXPECT_GT(refusals, 0u);
    expectNoFaults(faults, tries, "of the " + std::to_string(chosen.size()) + " steps from the renames on");
}

std::string diskOfAKindName(const TestParamInfo<std::tuple<size_t, unsigned, std::string>>& info) {
    return diskName({{std::get<0>(info.param), std::get<1>(info.param)}, info.index});
}

INSTANTIATE_TEST_SUITE_P(OnLoopImages, AFolderOnADiskOfItsOwn,
                         Combine(Values(0u, 1u), Range(0u, DISK_PARTS), Values("ext4")), diskOfAKindName);
// xfs names itself by a UUID that only an ioctl tells, where statfs gives its device's number.
INSTANTIATE_TEST_SUITE_P(OnXfsImages, AFolderOnADiskOfItsOwn, Combine(Values(1u), Range(0u, DISK_PARTS), Values("xfs")),
                         diskOfAKindName);

/// Where another folder of a disk is mounted in the place of the set's folder on it, as where the disk is mounted one
/// folder too deep, a run refuses naming it, while that folder holds its record and the first folder one too: just
/// after it was placed, and just before it goes in the completion. Once the disk is back as it was, the set is whole.
TEST(ASetOnDisks, WithAnotherFolderOfADiskMountedInItsPlaceIsRefusedNamingIt) {
    if (const auto why = whyNoDisks())
        GTEST_SKIP() << "no folder can be a disk of its own here: " << *why;
    const PreparedDisks prepared;
    const std::vector<Step>& steps = prepared.steps();
    const auto inTheSecond = [](const std::string& path) { return fs::path(path).parent_path() == DISKS[1]; };
    const auto placed = std::ranges::find_if(
        steps, [&](const Step& step) { return isPlacingOfARecord(step) && inTheSecond(step.paths[1]); });
    const auto removed = std::ranges::find_if(
        steps, [&](const Step& step) { return isRemovalOfARecord(step) && inTheSecond(step.paths[0]); });
    ASSERT_NE(placed, steps.end());
    ASSERT_NE(removed, steps.end());
    for (const unsigned at : {placed->number, std::prev(removed)->number}) {
        SetOnDisks set = prepared.set();
        const Killed killed = killedRun(set.work(), {.behaviours = "kill-at-step", .at = at});
        ASSERT_EQ(killed.fault, "");
        set.mountAnotherFolderOf(1);
        const CommandResult meanwhile = runOn({"commit-fails"}, set.work(), {"later.yaml"});
        EXPECT_TRUE(failedWith(meanwhile, {"one of whose folders is '" + set.disk(1).string() + "'",
                                           "another folder of its disk is mounted there",
                                           "if the ext4 disk that the run wrote it on is not mounted there, mount "
                                           "it there again"}))
            << "killed after " << killed.after;
        set.bringBack(1);
        EXPECT_EQ(faultsAfterInterruption(set.work(), prepared.sets(), leftByAKillAfter(steps, at)), "")
            << "killed after " << killed.after;
    }
}

/// A set on disks, killed where a folder on a disk of its own holds no record while the first does, or among the
/// renames, is copied with `cp -a` onto the scratch file system, and onto the first folder's own disk. Its folders are
/// on other disks then, or are other folders on the same one: each copy is put back or completed like the set itself.
TEST(ASetOnDisks, CopiedOntoAnotherDiskIsPutBackOrCompletedThere) {
    if (const auto why = whyNoDisks())
        GTEST_SKIP() << "no folder can be a disk of its own here: " << *why;
    const PreparedDisks prepared;
    const auto in = [](const std::string& path, size_t disk) { return fs::path(path).parent_path() == DISKS[disk]; };
    const std::vector<Step>& steps = prepared.steps();
    const auto firstPlaced =
        std::ranges::find_if(steps, [&](const Step& step) { return isPlacingOfARecord(step) && in(step.paths[1], 0); });
    const auto secondRemoved =
        std::ranges::find_if(steps, [&](const Step& step) { return isRemovalOfARecord(step) && in(step.paths[0], 1); });
    const unsigned middleRename = stepAt(steps, Moment::MIDDLE_RENAME);
    ASSERT_NE(firstPlaced, steps.end());
    ASSERT_NE(secondRemoved, steps.end());
    ASSERT_NE(middleRename, 0u);
    for (const unsigned at : {firstPlaced->number, middleRename, secondRemoved->number}) {
        SetOnDisks set = prepared.set();
        const Killed killed = killedRun(set.work(), {.behaviours = "kill-at-step", .at = at});
        ASSERT_EQ(killed.fault, "");
        const TempDir copy(scratch());
        copyInto(set.work(), copy.path());
        const fs::path onTheFirstDisk = set.disk(0) / "copy";
        create_directory(onTheFirstDisk);
        copyInto(copy.path(), onTheFirstDisk);
        for (const fs::path& copied : {copy.path(), onTheFirstDisk})
            EXPECT_EQ(faultsAfterInterruption(copied, prepared.sets(), leftByAKillAfter(steps, at)), "")
                << "killed after " << killed.after << ", copied into " << copied;
    }
}

/// The step among `steps` after which nothing of the commit's is left to last on the disk `disk`: the removal of the
/// mark on the first, the sync of its folder after its record went on another.
unsigned lastStepOfTheCommitOn(const std::vector<Step>& steps, size_t disk) {
    unsigned last = 0;
    bool recordGone = false;
    for (const Step& step : steps) {
        const bool here = !step.paths.empty() &&
                          (step.paths[0] == DISKS[disk] || fs::path(step.paths[0]).parent_path() == DISKS[disk]);
        if (disk == 0 && isRemovalOfTheMark(step))
            last = step.number;
        if (disk != 0 && here && isRemovalOfARecord(step))
            recordGone = true;
        else if (disk != 0 && here && recordGone && step.call.find("sync") != std::string::npos && last == 0)
            last = step.number;
    }
    return last;
}

/// Whether a line of `errors` warns of `folder`.
bool warnsOf(const std::string& errors, const fs::path& folder) {
    std::istringstream lines(errors);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("warning: ") && line.find('\'' + folder.string()) != std::string::npos)
            return true;
    return false;
}

/// A folder of the set is a disk of its own, the first folder or another, which fails after a step of the completion
/// of a commit, from the sync that makes the mark last on: the file system is shut down, and the run goes on. It ends
/// 0, warning of that folder where something of the commit was still to last there, and once the disk is checked and
/// mounted again, the set is whole.
class ADiskThatFailsInTheCompletion : public TestWithParam<std::tuple<size_t, std::string, unsigned>> {};

TEST_P(ADiskThatFailsInTheCompletion, LeavesTheSetWholeOnceItIsBack) {
    const auto& [failing, failure, part] = GetParam();
    if (const auto why = whyNoDisks())
        GTEST_SKIP() << "no folder can be a disk of its own here: " << *why;
    const PreparedDisks prepared;
    // From the step that makes the mark last on: before it, the run cannot know whether the set is committed.
    std::vector<Step> chosen = stepsFromTheMark(prepared.steps());
    ASSERT_GT(chosen.size(), 50u);
    chosen.erase(chosen.begin());
    const unsigned lastOnTheDisk = lastStepOfTheCommitOn(prepared.steps(), failing);
    ASSERT_NE(lastOnTheDisk, 0u);
    std::vector<std::string> faults;
    size_t tries = 0;
    for (size_t i = part; i < chosen.size(); i += DISK_PARTS * CUT_STRIDE, ++tries) {
        SetOnDisks set = prepared.set();
        const fs::path disk = set.disk(failing);
        const CommandResult run =
            runOn({.behaviours = "log-steps," + failure, .victim = disk.string(), .at = chosen[i].number}, set.work(),
                  {"later.yaml"});
        std::string fault = markMisplacedIn(stepsIn(run.err, set.work()));
        if (!static_cast<bool>(succeeded(run)))
            fault += " the run did not end 0, but with \"" + errorLineOf(run) + "\";";
        const bool warned = warnsOf(run.err, disk);
        if (chosen[i].number < lastOnTheDisk && !warned)
            fault += " the run did not warn of '" + disk.string() + "';";
        set.takeAway(failing);
        set.bringBack(failing);
        fault += faultsAfterInterruption(set.work(), prepared.sets(), Leaves::LATER);
        if (!fault.empty())
            faults.push_back("the disk failed after " + describe(chosen[i]) + ":" + fault);
    }
    expectNoFaults(faults, tries, "of the " + std::to_string(chosen.size()) + " steps from the mark on");
}

// Where the disk is gone, not even what the kernel holds of its folders can be looked at any longer.
INSTANTIATE_TEST_SUITE_P(OnLoopImages, ADiskThatFailsInTheCompletion,
                         Combine(Values(0u, 1u), Values("disk-fails-at-step", "disk-gone-at-step"),
                                 Range(0u, DISK_PARTS)),
                         [](const TestParamInfo<std::tuple<size_t, std::string, unsigned>>& info) {
                             return diskName({{std::get<0>(info.param), std::get<2>(info.param)}, info.index}) +
                                    (std::get<1>(info.param) == "disk-gone-at-step" ? "_Gone" : "_Failing");
                         });

TEST(ACompletion, SyncsTheFolderOfEachRemovalOfARecordBeforeTheNextOnAnotherFileSystemAndBeforeTheMarkGoes) {
    if (const auto why = whyNoDisks())
        GTEST_SKIP() << "no folder can be a disk of its own here: " << *why;
    const PreparedDisks prepared;
    const std::vector<Step> completion = stepsFromTheMark(prepared.steps());
    ASSERT_FALSE(completion.empty());
    ASSERT_TRUE(isRemovalOfTheMark(completion.back())) << "the mark stays";
    const auto markRemoved = completion.end() - 1;
    // Each disk is a file system of its own; the other folders share the scratch one, which keeps the order.
    const auto systemOf = [](const fs::path& folder) {
        const std::string top = folder.begin()->string();
        return top == DISKS[0] || top == DISKS[1] ? top : std::string("scratch");
    };
    std::vector<std::string> changes;
    std::vector<std::string> unsynced;
    for (auto step = completion.begin(); step != markRemoved; ++step) {
        if (!isRemovalOfARecord(*step))
            continue;
        const fs::path folder = fs::path(step->paths[0]).parent_path();
        changes.push_back(folder.string());
        const auto next = std::find_if(step + 1, markRemoved + 1, [&](const Step& later) {
            return &later == &*markRemoved || isRemovalOfARecord(later);
        });
        const fs::path nextFolder = next == markRemoved ? fs::path(DISKS[0]) : fs::path(next->paths[0]).parent_path();
        if (systemOf(nextFolder) == systemOf(folder))
            continue;
        if (std::none_of(step + 1, next, [&](const Step& between) {
                return between.call.find("sync") != std::string::npos && between.paths[0] == folder.string();
            }))
            unsynced.push_back(folder.string());
    }
    // The second disk's record goes, and so do those of the scratch file system, each run of them synced at its end.
    EXPECT_THAT(changes, Contains(std::string(DISKS[1])));
    EXPECT_THAT(changes, Contains(StartsWith("doc")));
    EXPECT_THAT(unsynced, IsEmpty());
}

TEST(AMark, ThatCanNeitherBeMadeToLastNorBeRemovedAgainLeavesItToTheNextRunWhichLeavesTheSetWhole) {
    if (const auto why = whyNoDisks())
        GTEST_SKIP() << "no folder can be a disk of its own here: " << *why;
    const PreparedDisks prepared;
    const std::vector<Step> fromTheMark = stepsFromTheMark(prepared.steps());
    ASSERT_FALSE(fromTheMark.empty());
    // The first disk fails right as the mark is made there: written out, the mark stays, and the set is committed. With
    // its journal lost, the mark goes with it, unless the journal was written out on its own between the two: either
    // set is whole then.
    for (const auto& [failure, leaves] :
         {std::pair{"disk-fails-at-step", Leaves::EITHER}, std::pair{"disk-fails-with-log-at-step", Leaves::LATER}}) {
        SetOnDisks set = prepared.set();
        const CommandResult run =
            runOn({.behaviours = failure, .victim = set.disk(0).string(), .at = fromTheMark.front().number}, set.work(),
                  {"later.yaml"});
        EXPECT_TRUE(failedWith(run, {"the files of the run cannot be made to last",
                                     "the next run into its folders either puts the earlier files back or keeps "
                                     "these"}))
            << failure << '\n'
            << run.err;
        set.takeAway(0);
        set.bringBack(0);
        EXPECT_EQ(faultsAfterInterruption(set.work(), prepared.sets(), leaves), "") << failure;
    }
}

/// Whether the folders on the disk of `upper` sort before those on the disk of `lower` in the order of a commit's
/// records, which is that of the folders' identities.
bool sortsBefore(const fs::path& upper, const fs::path& lower) {
    return std::to_string(deviceOf(upper)) < std::to_string(deviceOf(lower));
}

/// A set over two disks of two kinds: the run's folder, with the documentation and the waveforms, on xfs, and the
/// VHDL's folder on ext4, mounted within it, each through a loop device of its own. The VHDL's folder is the first of
/// the records (ext4 first) or the last (xfs first). One disk at a time may be brought back as after a reboot: checked
/// where that is ext4, and mounted again through another loop device.
class SetOnTwoKinds {
public:
    /// The disks: of the run's folder, then of the VHDL's.
    static constexpr std::array<const char*, 2> KINDS = {"xfs", "ext4"};

    SetOnTwoKinds(const std::array<fs::path, 2>& images, bool ext4First) : m_ext4First(ext4First) {
        for (size_t i = 0; i < images.size(); ++i) {
            m_images[i] = m_copies / ("disk-" + std::to_string(i) + ".img");
            copyImage(images[i], m_images[i]);
        }
        create_directory(mountPoint());
        mountBoth();
    }
    ~SetOnTwoKinds() {
        if (m_mounted[1])
            (void)umount2(disk(1).c_str(), MNT_DETACH);
        if (m_mounted[0])
            (void)umount2(mountPoint().c_str(), MNT_DETACH);
    }
    SetOnTwoKinds(const SetOnTwoKinds&) = delete;
    SetOnTwoKinds& operator=(const SetOnTwoKinds&) = delete;

    [[nodiscard]] fs::path work() const { return mountPoint() / "work"; }
    /// A path on the disk `i`: the run's folder, or the VHDL's.
    [[nodiscard]] fs::path disk(size_t i) const { return i == 0 ? work() : work() / "vhdl"; }
    /// The disk that holds the folders that come second in the order of the records.
    [[nodiscard]] size_t second() const { return m_ext4First ? 0 : 1; }

    /// Unmounts the disk `i` and mounts it again, as after a reboot.
    void reboot(size_t i) {
        unmount(disk(1));
        m_mounted[1] = false;
        if (i == 0) {
            unmount(mountPoint());
            m_mounted[0] = false;
        }
        if (std::string_view(KINDS[i]) == "ext4") {
            const CommandResult checked = runCommand({programNamed("e2fsck"), "-fy", m_images[i]});
            // 1: errors were corrected.
            if (checked.exitCode > 1)
                throw std::runtime_error("e2fsck: " + checked.output());
        }
        if (i == 0) {
            LoopDevice(m_images[0]).mountAt(mountPoint(), KINDS[0]);
            m_mounted[0] = true;
        }
        LoopDevice(m_images[1]).mountAt(disk(1), KINDS[1]);
        m_mounted[1] = true;
    }

private:
    [[nodiscard]] fs::path mountPoint() const { return m_copies / "mounted"; }

    void mountBoth() {
        // Another test may free a loop device between the two: they are mounted again, at most 20 times, until they
        // sort as they must.
        for (int attempt = 0;; ++attempt) {
            {
                std::optional<LoopDevice> devices[2];
                devices[m_ext4First ? 1 : 0].emplace(m_images[m_ext4First ? 1 : 0]);
                devices[m_ext4First ? 0 : 1].emplace(m_images[m_ext4First ? 0 : 1]);
                devices[0]->mountAt(mountPoint(), KINDS[0]);
                m_mounted[0] = true;
                devices[1]->mountAt(disk(1), KINDS[1]);
                m_mounted[1] = true;
            }
            if (sortsBefore(disk(1), work()) == m_ext4First || attempt == 20)
                return;
            unmount(disk(1));
            unmount(mountPoint());
            m_mounted = {};
        }
    }

    TempDir m_copies{scratch()};
    std::array<fs::path, 2> m_images;
    std::array<bool, 2> m_mounted{};
    bool m_ext4First;
};

/// The earlier set on the two disks of `SetOnTwoKinds`, made once for every try of a test, with the steps of a later
/// run that replaces it and the set that this leaves.
class PreparedTwoKinds {
public:
    explicit PreparedTwoKinds(bool ext4First) : m_ext4First(ext4First) {
        for (size_t i = 0; i < m_images.size(); ++i) {
            m_images[i] = m_folder / ("disk-" + std::to_string(i) + ".img");
            makeImageOf(m_images[i], SetOnTwoKinds::KINDS[i]);
        }
        const fs::path mounted = m_folder / "mounted";
        create_directory(mounted);
        LoopDevice(m_images[0]).mountAt(mounted, SetOnTwoKinds::KINDS[0]);
        create_directories(mounted / "work" / "vhdl");
        LoopDevice(m_images[1]).mountAt(mounted / "work" / "vhdl", SetOnTwoKinds::KINDS[1]);
        layEarlierRun(mounted / "work");
        m_sets.earlier = outputsIn(fingerprint(mounted / "work"));
        unmount(mounted / "work" / "vhdl");
        unmount(mounted);

        const SetOnTwoKinds probe = set();
        m_steps = stepsOfARun(probe.work());
        m_sets.later = withoutSeeds(outputsIn(fingerprint(probe.work())));
    }

    [[nodiscard]] SetOnTwoKinds set() const { return {m_images, m_ext4First}; }
    [[nodiscard]] const Sets& sets() const { return m_sets; }
    [[nodiscard]] const std::vector<Step>& steps() const { return m_steps; }

private:
    bool m_ext4First;
    TempDir m_folder{scratch()};
    std::array<fs::path, 2> m_images;
    Sets m_sets;
    std::vector<Step> m_steps;
};

/// Whether `step` changes or syncs something on the VHDL's disk of `SetOnTwoKinds`.
bool isOnTheVhdlDisk(const Step& step) {
    return !step.paths.empty() && (step.paths[0] == "vhdl" || step.paths[0].starts_with("vhdl/"));
}

/// What is wrong in `work`, whose run was ended before its mark, or at or after it where `committed`, after the next
/// run there: as `faultsAfterInterruption`, which must leave the earlier set before the mark and the later one from it
/// on.
std::string faultsAfterTheNextRun(const fs::path& work, const Sets& sets, bool committed) {
    return faultsAfterInterruption(work, sets, committed ? Leaves::LATER : Leaves::EARLIER);
}

/// The files of `earlier`, a set of `work`, in its folders `tops` that do not hold them as they were.
std::vector<std::string> earlierFilesChangedIn(const fs::path& work, const Fingerprint& earlier,
                                               const std::vector<std::string>& tops) {
    Fingerprint expected;
    Fingerprint found;
    for (const std::string& top : tops) {
        for (const auto& [path, what] : outputsIn(fingerprint(work / top)))
            found.emplace(top + '/' + path, what);
        for (const auto& [path, what] : earlier)
            if (path.starts_with(top + '/'))
                expected.emplace(path, what);
    }
    return differences(expected, found);
}

constexpr unsigned TWO_KINDS_PARTS = 4;

std::string twoKindsName(const TestParamInfo<std::tuple<bool, unsigned>>& info) {
    return std::string(std::get<0>(info.param) ? "Ext4First" : "XfsFirst") + "_Part" +
           std::to_string(std::get<1>(info.param));
}

/// A set over an ext4 and an xfs disk, in either order, whose second disk in the order of the records loses power
/// after a step from the placing of its first record to its last sync, as a disk of its own can, while the other keeps
/// all that the run did: the records of every disk last before the first rename on any, so one set is whole once the
/// disk is back, the earlier one where the cut came before the mark.
class ASecondDiskCut : public TestWithParam<std::tuple<bool, unsigned>> {};

TEST_P(ASecondDiskCut, AfterAStepOfTheCommitLeavesOneWholeSetOnceItIsBack) {
    const auto& [ext4First, part] = GetParam();
    for (const char* type : SetOnTwoKinds::KINDS)
        if (const auto why = whyNoDisks(type))
            GTEST_SKIP() << "no folder can be a disk of its own here: " << *why;
    const PreparedTwoKinds prepared(ext4First);
    const std::vector<Step>& steps = prepared.steps();
    const bool vhdlSecond = !ext4First;
    const auto onTheSecond = [&](const Step& step) { return isOnTheVhdlDisk(step) == vhdlSecond; };
    const auto from =
        std::ranges::find_if(steps, [&](const Step& step) { return isPlacingOfARecord(step) && onTheSecond(step); });
    const auto to = std::find_if(steps.rbegin(), steps.rend(), [&](const Step& step) {
        return onTheSecond(step) && step.call.find("sync") != std::string::npos;
    });
    ASSERT_NE(from, steps.end());
    ASSERT_NE(to, steps.rend());
    const unsigned mark = stepsFromTheMark(steps).front().number;
    std::vector<std::string> faults;
    size_t tries = 0;
    for (unsigned at = from->number + part; at <= to->number; at += TWO_KINDS_PARTS * CUT_STRIDE, ++tries) {
        SetOnTwoKinds set = prepared.set();
        const fs::path second = set.disk(set.second());
        const Killed killed =
            killedRun(set.work(), {.behaviours = "power-cut-at-step", .victim = second.string(), .at = at});
        std::string fault = killed.fault;
        set.reboot(set.second());
        if (fault.empty())
            fault = faultsAfterTheNextRun(set.work(), prepared.sets(), /*committed=*/at >= mark);
        if (!fault.empty())
            faults.push_back("cut off after " + killed.after + ":" + fault);
    }
    expectNoFaults(faults, tries, "of the steps " + std::to_string(from->number) + " to " + std::to_string(to->number));
}

INSTANTIATE_TEST_SUITE_P(OnLoopImages, ASecondDiskCut, Combine(Bool(), Range(0u, TWO_KINDS_PARTS)), twoKindsName);

/// A set over an ext4 and an xfs disk, in either order, one of which fails as the run places its records, or the second
/// of which fails while the run renames on the first, or is gone from it: the run ends 1, having given every file on
/// the other disk its earlier content back, and says nothing of "nothing was changed"; once the disk is back, the
/// earlier set is whole.
TEST(ADiskOfTwoKinds, ThatFailsBeforeTheMarkLeavesTheEarlierSetWholeOnceItIsBack) {
    for (const char* type : SetOnTwoKinds::KINDS)
        if (const auto why = whyNoDisks(type))
            GTEST_SKIP() << "no folder can be a disk of its own here: " << *why;
    for (const bool ext4First : {true, false}) {
        const PreparedTwoKinds prepared(ext4First);
        const std::vector<Step>& steps = prepared.steps();
        const bool vhdlSecond = !ext4First;
        // Each disk at each placing of its records, with its journal lost and with it written out.
        std::vector<std::tuple<std::string, size_t, unsigned>> tries;
        for (const Step& step : steps)
            if (isPlacingOfARecord(step))
                for (const char* failure : {"disk-fails-at-step", "disk-fails-with-log-at-step"})
                    tries.emplace_back(failure, isOnTheVhdlDisk(step) ? 1 : 0, step.number);
        // The second at the first, the middle and the last rename on the first.
        std::vector<unsigned> renames;
        for (const Step& step : steps)
            if (isRenameOntoAnOutput(step) && isOnTheVhdlDisk(step) != vhdlSecond)
                renames.push_back(step.number);
        ASSERT_GT(renames.size(), 2u);
        for (const unsigned at : {renames.front(), renames[renames.size() / 2], renames.back()})
            for (const char* failure : {"disk-fails-at-step", "disk-gone-at-step"})
                tries.emplace_back(failure, vhdlSecond ? 1 : 0, at);
        std::vector<std::string> faults;
        for (const auto& [failure, failing, at] : tries) {
            SetOnTwoKinds set = prepared.set();
            const fs::path disk = set.disk(failing);
            const CommandResult run =
                runOn({.behaviours = failure, .victim = disk.string(), .at = at}, set.work(), {"later.yaml"});
            std::string fault;
            if (run.exitCode != 1)
                fault += " the run ended with " + std::to_string(run.exitCode) + ", not 1;";
            if (run.err.find("nothing was changed") != std::string::npos)
                fault += " the run said \"" + errorLineOf(run) + "\";";
            const std::vector<std::string> other =
                failing == 1 ? std::vector<std::string>{"doc", "waveforms"} : std::vector<std::string>{"vhdl"};
            if (const auto changed = earlierFilesChangedIn(set.work(), prepared.sets().earlier, other);
                !changed.empty())
                fault += " the run left " + std::to_string(changed.size()) + " files of the other disk changed, as " +
                         changed.front() + ";";
            set.reboot(failing);
            fault += faultsAfterTheNextRun(set.work(), prepared.sets(), /*committed=*/false);
            if (!fault.empty())
                faults.push_back(std::string(ext4First ? "ext4 first, " : "xfs first, ") +
                                 std::string(SetOnTwoKinds::KINDS[failing]) + " failing (" + failure + ") after " +
                                 describe(steps.at(at - 1)) + ":" + fault);
        }
        expectNoFaults(faults, tries.size(), ext4First ? "with ext4 first" : "with xfs first");
    }
}

/// A file system that keeps no order of its own: how it is made, and the type it is mounted as.
struct Unjournaled {
    const char* name;
    std::vector<std::string> mkfs;
    const char* type;
};

const Unjournaled UNJOURNALED[] = {
    {"Ext4WithoutAJournal", {"mkfs.ext4", "-q", "-F", "-O", "^has_journal"}, "ext4"},
    {"Ext2", {"mkfs.ext2", "-q", "-F"}, "ext2"},
};

/// The earlier set in a folder of a file system that keeps no order, in an image, made once for every try of a test,
/// with the steps of a later run that replaces it there and the set that this leaves.
class PreparedUnjournaled : public TempDir {
public:
    explicit PreparedUnjournaled(const Unjournaled& kind) : TempDir(scratch()), m_kind(kind) {
        create_directory(mountPoint());
        makeImage(image(), 64, m_kind.mkfs);
        LoopDevice(image()).mountAt(mountPoint(), m_kind.type);
        create_directory(work());
        layEarlierRun(work());
        m_sets.earlier = outputsIn(fingerprint(work()));
        unmount(mountPoint());

        const fs::path probe = *this / "probe.img";
        copyImage(image(), probe);
        LoopDevice(probe).mountAt(mountPoint(), m_kind.type);
        m_steps = stepsOfARun(work());
        m_sets.later = withoutSeeds(outputsIn(fingerprint(work())));
        unmount(mountPoint());
        fs::remove(probe);
    }

    [[nodiscard]] fs::path mountPoint() const { return *this / "mounted"; }
    [[nodiscard]] fs::path work() const { return mountPoint() / "work"; }
    [[nodiscard]] fs::path image() const { return *this / "earlier.img"; }
    [[nodiscard]] const char* type() const { return m_kind.type; }
    [[nodiscard]] const Sets& sets() const { return m_sets; }
    [[nodiscard]] const std::vector<Step>& steps() const { return m_steps; }

private:
    const Unjournaled& m_kind;
    Sets m_sets;
    std::vector<Step> m_steps;
};

/// What goes wrong when a later run on a copy of `prepared` loses power right after its step `at`: what reached the
/// disk's device by then is all that is left of it, checked as at boot and mounted again. The next run must leave the
/// set that `leaves` names. Empty if nothing goes wrong.
std::string faultsAfterACutOfTheDevice(const PreparedUnjournaled& prepared, unsigned at, Leaves leaves) {
    const fs::path image = prepared / "try.img";
    const fs::path left = prepared / "left.img";
    copyImage(prepared.image(), image);
    LoopDevice(image).mountAt(prepared.mountPoint(), prepared.type());
    std::string fault;
    {
        // Stopped right after the step, while the device holds what it was given, and killed once that is copied.
        const TempDir logs(scratch());
        const pid_t child = start({.behaviours = "kill-at-step", .signal = SIGSTOP, .at = at}, prepared.work(),
                                  {"later.yaml"}, logs.path());
        const bool stopped = stops(child);
        if (stopped)
            copyImage(image, left);
        else
            fault = " the run was not stopped;";
        (void)kill(child, SIGKILL);
        if (stopped)
            (void)finish(child, logs.path());
    }
    unmount(prepared.mountPoint());
    fs::remove(image);
    if (!fault.empty())
        return fault;
    const CommandResult checked = runCommand({programNamed("e2fsck"), "-fy", left.string()});
    // 1: errors were corrected.
    if (checked.exitCode > 1)
        return " e2fsck ended " + std::to_string(checked.exitCode) + ": " + checked.output();
    LoopDevice(left).mountAt(prepared.mountPoint(), prepared.type());
    fault = faultsAfterInterruption(prepared.work(), prepared.sets(), leaves);
    unmount(prepared.mountPoint());
    fs::remove(left);
    return fault;
}

/// On a file system that keeps no order of its own, where a sync of a folder makes its names last but not the files
/// that they name, the run loses power after the step before the making of its mark, or after a step from that making
/// to the end of its completion: only what reached the device is left, and the check of the disk at boot clears a name
/// whose file it finds unused. Before the mark, the earlier set is whole after the next run; from the sync of the
/// mark's folder on, the later; in between, either.
class AnUnjournaledDiskCut : public TestWithParam<std::tuple<size_t, unsigned>> {};

TEST_P(AnUnjournaledDiskCut, AfterTheStepBeforeTheMarkOrOneFromItOnLeavesTheSetThatTheStepHadCommitted) {
    const auto& [kind, part] = GetParam();
    if (const auto why = whyNoDisks(UNJOURNALED[kind].type))
        GTEST_SKIP() << "no power cut can be made on " << UNJOURNALED[kind].name << " here: " << *why;
    const PreparedUnjournaled prepared(UNJOURNALED[kind]);
    const std::vector<Step>& steps = prepared.steps();
    std::vector<Step> chosen = stepsFromTheMark(steps);
    ASSERT_GT(chosen.size(), 50u);
    ASSERT_TRUE(isRemovalOfTheMark(chosen.back())) << "the mark stays";
    ASSERT_GT(chosen.front().number, 1u);
    // Every folder holds its record by then, and every file is in place: only the mark is missing.
    chosen.insert(chosen.begin(), steps.at(chosen.front().number - 2));
    ASSERT_EQ(leftByAPowerCutAfter(steps, chosen.front().number), Leaves::EARLIER);
    ASSERT_EQ(leftByAPowerCutAfter(steps, chosen[1].number), Leaves::EITHER) << describe(chosen[1]);
    ASSERT_EQ(leftByAPowerCutAfter(steps, chosen.back().number), Leaves::LATER) << "the mark's folder is not synced";
    std::vector<std::string> faults;
    size_t tries = 0;
    for (size_t i = part; i < chosen.size(); i += TWO_KINDS_PARTS * CUT_STRIDE, ++tries) {
        const unsigned at = chosen[i].number;
        const std::string fault = faultsAfterACutOfTheDevice(prepared, at, leftByAPowerCutAfter(steps, at));
        if (!fault.empty())
            faults.push_back("cut off after " + describe(chosen[i]) + ":" + fault);
    }
    expectNoFaults(faults, tries, "of the " + std::to_string(chosen.size()) + " steps from the one before the mark on");
}

INSTANTIATE_TEST_SUITE_P(OnLoopImages, AnUnjournaledDiskCut, Combine(Values(0u, 1u), Range(0u, TWO_KINDS_PARTS)),
                         [](const TestParamInfo<std::tuple<size_t, unsigned>>& info) {
                             return std::string(UNJOURNALED[std::get<0>(info.param)].name) + "_Part" +
                                    std::to_string(std::get<1>(info.param));
                         });

/// A run killed in its completion, whose mark is then gone, as a check of the disk clears the name of a mark whose file
/// never reached it: once the completion has removed what held an earlier content, the set can only be the later one,
/// and the next run keeps it; before, it puts the earlier one back.
TEST(ACompletion, WhoseMarkIsGoneKeepsTheLaterSetOnceAnEarlierContentIsGone) {
    const Prepared& earlier = prepared();
    const std::vector<Step> completion = stepsFromTheMark(earlier.steps());
    ASSERT_GT(completion.size(), 50u);
    const auto firstRecordGone = std::ranges::find_if(completion, isRemovalOfARecord);
    ASSERT_NE(firstRecordGone, completion.end());
    const std::string markFolder = fs::path(completion.front().paths[0]).parent_path().string();
    const auto moment = std::ranges::find_if(completion, [&](const Step& step) {
        return step.call.find("sync") != std::string::npos && step.paths[0] == markFolder;
    });
    ASSERT_NE(moment, completion.end());
    for (const auto& [step, earlierGone] :
         {std::pair{*moment, false}, std::pair{*std::prev(firstRecordGone), true}, std::pair{*firstRecordGone, true}}) {
        const TempDir work(scratch());
        copyInto(earlier.folder(), work.path());
        const Killed killed = killedRun(work.path(), {.behaviours = "kill-at-step", .at = step.number});
        ASSERT_EQ(killed.fault, "") << killed.after;
        const auto made = std::ranges::find_if(killed.steps, isOfTheMark);
        ASSERT_NE(made, killed.steps.end()) << killed.after;
        ASSERT_TRUE(fs::remove(work / made->paths[0])) << made->paths[0];
        EXPECT_EQ(faultsAfterTheNextRun(work.path(), earlier.sets(), earlierGone), "")
            << "killed after " << killed.after;
    }
}

} // namespace
} // namespace tsvl::test
