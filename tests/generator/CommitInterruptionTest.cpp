// A run that replaces a set of outputs over several folders, ended after each of its steps: by SIGKILL, by a power cut
// on a file system of its own, then mounted again or copied. Whatever ends it, the runs after it leave in every folder
// one set whole, the earlier or the later.

#include "generator/support/GeneratorRun.h"
#include "generator/support/InterruptedSets.h"
#include "generator/support/LoopImages.h"
#include "generator/support/RunFolders.h"
#include "generator/support/StandInRuns.h"
#include "tsvl/files/OutputFile.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <linux/magic.h>
#include <optional>
#include <ranges>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <system_error>
#include <tuple>
#include <unistd.h>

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
};

Killed killedRun(const fs::path& work, StandIn how) {
    how.behaviours += ",log-steps";
    const CommandResult run = runOn(how, work, {"later.yaml"});
    const std::vector<Step> steps = stepsIn(run.err, work);
    Killed killed{.after = steps.empty() ? "before its first step" : describe(steps.back())};
    if (run.signal != SIGKILL)
        killed.fault = " the run was not killed: it ended with \"" + errorLineOf(run) + "\";";
    return killed;
}

/// The steps of a plain run of "later.yaml" in `work`.
std::vector<Step> stepsOfARun(const fs::path& work) {
    const CommandResult run = runOn({"log-steps"}, work, {"later.yaml"});
    EXPECT_TRUE(succeeded(run)) << run.err;
    return stepsIn(run.err, work);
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
/// set of `sets` for the next run.
void expectNoFaultsAfterEach(const std::vector<Step>& steps, unsigned part, const Sets& sets,
                             const std::function<Killed(const TempDir& work, const Step& step)>& interrupt,
                             const std::string& context) {
    std::vector<std::string> faults;
    size_t tries = 0;
    for (const Step& step : steps) {
        if (!inPart(step.number, part))
            continue;
        ++tries;
        const TempDir work(scratch());
        const Killed killed = interrupt(work, step);
        const std::string fault = killed.fault.empty() ? faultsAfterInterruption(work.path(), sets) : killed.fault;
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
                                before.after + ",");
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
        EXPECT_EQ(faultsAfterInterruption(copy.path(), earlier.sets()), "") << "killed after " << killed.after;
    }
}

dev_t deviceOf(const fs::path& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0)
        throw std::system_error(errno, std::generic_category(), path.string());
    return status.st_dev;
}

/// The earlier set on a file system of `type` in an image, made once for every try of a test, with the steps of a
/// later run that replaces it there and the set that this leaves. Each try starts from a copy of the image.
class PreparedImage : public TempDir {
public:
    explicit PreparedImage(std::string type) : TempDir(scratch()), m_type(std::move(type)) {
        create_directory(mountPoint());
        // mkfs.xfs makes none smaller; the holes cost nothing.
        makeImage(image(), m_type == "xfs" ? 320 : 64, {"mkfs." + m_type, "-q", m_type == "xfs" ? "-f" : "-F"});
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
        const CommandResult run = runCommand({"cp", "--sparse=always", image().string(), copied.string()});
        if (run.exitCode != 0)
            throw std::runtime_error("cannot copy the image: " + run.err);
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
/// mounted again through another loop device, as after a reboot: empty if nothing does.
std::string faultsAfterACrashOnImage(const PreparedImage& prepared, const StandIn& how) {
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
        killed.fault.empty() ? faultsAfterInterruption(prepared.work(), prepared.sets()) : killed.fault;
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
        const std::string fault = faultsAfterACrashOnImage(
            prepared, {.behaviours = "power-cut-at-step", .victim = prepared.work().string(), .at = chosen[i]});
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
        EXPECT_EQ(faultsAfterACrashOnImage(prepared, {.behaviours = "kill-at-step", .at = step}), "")
            << "killed " << nameOf(moment);
    }
}

} // namespace
} // namespace tsvl::test
