// A set whose commit was interrupted, met by what shares its folders: a run of another configuration that cannot take
// every folder of the set, another user of a shared folder who gives a file of the runner's a second name or copies a
// record, and a record that names a folder where its commit never was. None of them costs the runner an earlier file.

#include "generator/support/InterruptedSets.h"

#include "generator/support/GeneratorRun.h"
#include "generator/support/LoopImages.h"
#include "generator/support/RunFolders.h"
#include "generator/support/StandInRuns.h"
#include "support/Users.h"
#include "tsvl/files/CommitRecord.h"
#include "tsvl/files/FoundRecords.h"
#include "tsvl/files/OutputFile.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace tsvl::test {
namespace {

using namespace testing;
namespace fs = std::filesystem;

/// The pages of the later set alone: its VHDL goes into a folder of its own, and it writes no waveforms.
constexpr std::string_view PAGES_ONLY = "synthesis_tool: ghdl\nvhdl: {path: pages_vhdl/}\nwaveforms: {disable: true}\n"
                                        "fuzzing_test: {num_batches: 1, num_cycles_per_batch: 64}\n";

/// The paths of `before` that `after` no longer holds as they were: what went or changed, and not what is new.
std::vector<std::string> lostFrom(const Fingerprint& before, const Fingerprint& after) {
    std::vector<std::string> lost = differences(before, after);
    std::erase_if(lost, [](const std::string& difference) { return difference.ends_with(": new"); });
    return lost;
}

/// The files of `earlier` whose content `now` holds nowhere: neither under their name nor under a temporary of theirs,
/// in any folder.
std::vector<std::string> earlierContentsGone(const Fingerprint& earlier, const Fingerprint& now) {
    std::vector<std::string> gone;
    for (const auto& [path, what] : earlier) {
        const std::string name = fs::path(path).filename();
        const bool kept =
            what == "folder" || std::ranges::any_of(now, [&](const auto& entry) {
                const std::string held = fs::path(entry.first).filename();
                return entry.second == what &&
                       (held == name || (isTemporary(held) && held.starts_with('.' + name + ".vigil-gen-")));
            });
        if (!kept)
            gone.push_back(path);
    }
    return gone;
}

TEST(InterruptedSets, ARunThatCannotTakeEveryFolderOfAnInterruptedSetTouchesNoneUntilItCanAndOneNotThereIsToldGone) {
    // The pages' run meets the record in doc/, whose set spans vhdl/ and waveforms/ too, which it does not write.
    const TempDir configurations;
    const fs::path pages = configurations / "pages.yaml";
    utils::writeFile(pages, PAGES_ONLY);
    for (const char* folder : {"vhdl", "waveforms"})
        for (const bool moved : {false, true}) {
            const std::string name = std::string(folder) + (moved ? " moved away" : " locked by another run");
            const EarlierRun work;
            const Fingerprint earlier = fingerprint(work.path());
            killAtTheMiddleRename(work.path());
            std::optional<AnotherRunsLock> lock;
            if (moved)
                fs::rename(work / folder, work / "away");
            else
                ASSERT_TRUE(lock.emplace(work / folder).held()) << name;
            const Fingerprint crashed = withoutLockFiles(fingerprint(work.path()));

            // Its own commit fails, so that once it can take the set's folders, what it leaves is the earlier set.
            const TempDir logs;
            // Stopped as it begins to wait for the folder, it is seen waiting, however long it took to get there.
            const pid_t child = start({moved ? "commit-fails" : "commit-fails,stop-at-wait"}, work.path(),
                                      {pages.string()}, logs.path());
            if (moved) {
                const CommandResult run = finish(child, logs.path());
                // A folder that is not there, beside others on the same disk, cannot be told from one that was
                // removed: its part counts as gone, and the others are put back without it.
                EXPECT_TRUE(failedWith(run, {"cannot be put in place", "Input/output error"})) << name << run.err;
                EXPECT_THAT(lineWith(run.err, " were gone"), HasSubstr("'" + (work / folder).string() + "'")) << name;
                EXPECT_THAT(earlierContentsGone(earlier, fingerprint(work.path())), IsEmpty()) << name;
                // Brought back, it holds the only record of its set: that is refused, saying how to give the set up,
                // which keeps every earlier file.
                fs::rename(work / "away", work / folder);
                const CommandResult refused = runOn({}, work.path(), {"later.yaml"});
                EXPECT_TRUE(failedWith(refused, {"to give the set up, move the record '.vigil-gen.journal' out of "
                                                 "each of its other folders together with the temporaries beside it"}))
                    << name << '\n'
                    << refused.err;
                fs::create_directory(work / "given up");
                for (const auto& entry : fs::directory_iterator(work / folder))
                    if (isTemporary(entry.path()) || entry.path() == recordIn(work / folder))
                        fs::rename(entry.path(), work / "given up" / entry.path().filename());
                EXPECT_THAT(earlierContentsGone(earlier, fingerprint(work.path())), IsEmpty()) << name;
                EXPECT_TRUE(succeeded(runOn({}, work.path(), {"later.yaml"}))) << name;
                continue;
            }
            ASSERT_TRUE(stops(child)) << name << '\n' << readFile(logs / "err");
            EXPECT_THAT(readFile(logs / "err"),
                        HasSubstr("waiting for another run that writes into '" + (work / folder).string() + "'"))
                << name;
            EXPECT_THAT(lostFrom(crashed, withoutLockFiles(fingerprint(work.path()))), IsEmpty()) << name;
            ASSERT_EQ(kill(child, SIGCONT), 0);
            lock->release();
            const CommandResult run = finish(child, logs.path());
            EXPECT_TRUE(failedWith(run, {"cannot be put in place", "Input/output error"})) << name;
            EXPECT_EQ(restorationsIn(run.err), 1) << name << '\n' << run.err;
            EXPECT_THAT(differences(earlier, fingerprint(work.path())), IsEmpty()) << name;
        }
}

/// Gives everything below `work`, and `work` itself, to the user who then runs the program there; others may look in.
void giveToTheRunner(const fs::path& work) {
    ASSERT_EQ(chown(work.c_str(), RUNNER, RUNNER), 0);
    fs::permissions(work, fs::perms(0755));
    for (const auto& entry : fs::recursive_directory_iterator(work))
        ASSERT_EQ(lchown(entry.path().c_str(), RUNNER, RUNNER), 0) << entry.path();
}

/// Makes `folder` one of `owner`'s that everybody may write into, and where only the owner of a file may move it.
void shareSticky(const fs::path& folder, uid_t owner) {
    ASSERT_EQ(chown(folder.c_str(), owner, owner), 0);
    fs::permissions(folder, fs::perms::all | fs::perms::sticky_bit);
}

/// The folder of a set in `work` that a record in vhdl/ names as `relative`.
fs::path folderOfTheSet(const fs::path& work, const std::string& relative) {
    fs::path folder = (work / "vhdl" / relative).lexically_normal();
    return folder.has_filename() ? folder : folder.parent_path();
}

/// The record that the later run left in vhdl/, and the first folder of its set, which holds the mark.
std::pair<utils::CommitRecord, fs::path> recordAndFirstFolder(const fs::path& work) {
    utils::CommitRecord record = utils::CommitRecord::decode(readFile(recordIn(work / "vhdl")));
    fs::path first = folderOfTheSet(work, record.folders.front());
    return {std::move(record), std::move(first)};
}

/// The folders of the set of a later run killed among its renames in a copy of `earlier`, as its records name them
/// from vhdl/.
std::vector<std::string> foldersOfTheSet(const fs::path& earlier) {
    const TempDir probe;
    copyInto(earlier, probe.path());
    killAtTheMiddleRename(probe.path());
    return recordAndFirstFolder(probe.path()).first.folders;
}

/// The step of a later run that begins the records of its commit: its folders' lock files then stand, each as the run
/// leaves it, and no record does. The last lock file is made one step before, and its mode set only after that step;
/// which folder's it is follows the order of the folders' inodes, which differ from one copy of a set to the next.
unsigned stepBeginningTheRecords() {
    static const unsigned step = [] {
        const EarlierRun probe;
        return stepBeginningTheRecords(stepsOfARun(probe.path()));
    }();
    return step;
}

/// Why this test cannot act as another user, if it cannot.
std::optional<std::string> whyNoOtherUser() {
    if (geteuid() != 0)
        return "this test needs to be root, to give the folders to one user and act as another";
    if (!user("nobody"))
        return "this test needs the user nobody, to act as another user of a shared folder";
    return std::nullopt;
}

TEST(InterruptedSets, AMarkThatIsASecondNameOfAFileOfTheRunnersIsRefusedAndTheSetPutBackOnceItGoes) {
    if (const auto why = whyNoOtherUser())
        GTEST_SKIP() << *why;
    const auto runner = runAs({RUNNER, RUNNER});
    const EarlierRun work;
    const Fingerprint earlier = fingerprint(work.path());
    giveToTheRunner(work.path());
    killAtTheMiddleRename(work.path(), runner);
    const auto [record, first] = recordAndFirstFolder(work.path());
    const fs::path lock = first / ".vigil-gen.lock";
    const fs::path mark = first / record.mark;
    ASSERT_TRUE(fs::exists(lock)) << "the killed run left no lock file in '" << first << "'";
    // The lock file is the runner's, and anyone who may lock it may also link it.
    shareSticky(first, 0);
    ASSERT_EQ(asUser(*user("nobody"), [&] { return errnoUnless(link(lock.c_str(), mark.c_str()) == 0); }), "");
    const Fingerprint crashed = withoutLockFiles(fingerprint(work.path()));

    const CommandResult run = runOn({}, work.path(), {"later.yaml"}, runner);
    EXPECT_TRUE(failedWith(run, {record.mark})) << run.err;
    EXPECT_THAT(differences(crashed, withoutLockFiles(fingerprint(work.path()))), IsEmpty());

    fs::remove(mark);
    expectTheNextRunPutsTheEarlierSetBack(work.path(), earlier, "once the second name is gone", runner);
}

TEST(InterruptedSets, ARecordThatIsASecondNameOfAFileOfTheRunnersIsRefusedAndNoFileOfTheRunnersGoes) {
    if (const auto why = whyNoOtherUser())
        GTEST_SKIP() << *why;
    const auto runner = runAs({RUNNER, RUNNER});
    const EarlierRun work;
    // The user's own file beside the outputs, which no run writes.
    const fs::path mine = work / "vhdl/my_top.vhd";
    utils::writeFile(mine, "entity my_top is\nend entity;\n");
    giveToTheRunner(work.path());
    shareSticky(work / "vhdl", 0);
    const unsigned step = stepBeginningTheRecords();
    ASSERT_GT(step, 0u);
    const CommandResult killed = runOn({.behaviours = "kill-at-step", .at = step}, work.path(), {"later.yaml"}, runner);
    ASSERT_TRUE(endedBy(killed, SIGKILL)) << killed.err;
    const fs::path lock = work / "vhdl/.vigil-gen.lock";
    const fs::path record = recordIn(work / "vhdl");
    ASSERT_TRUE(fs::exists(lock)) << "the killed run left no lock file in vhdl/";
    ASSERT_FALSE(fs::exists(record)) << "the killed run had put a record in vhdl/";
    // The lock file is the runner's, and anyone who may lock it may also link it.
    ASSERT_EQ(fs::symlink_status(lock).permissions(), fs::perms(0666)) << "the lock file is not as a run leaves it";

    // Anyone may write a whole record: this one tells of a commit that made the user's file afresh, so that putting
    // back what it tells would remove it.
    utils::CommitRecord forged;
    forged.run = utils::currentRun();
    forged.folders = {"."};
    forged.mark = ".commit.vigil-gen-0123456789abcdef-0.tmp";
    struct stat status {};
    ASSERT_EQ(lstat(mine.c_str(), &status), 0);
    forged.steps.push_back({.place = "my_top.vhd",
                            .temporary = ".my_top.vhd.vigil-gen-0123456789abcdef-1.tmp",
                            .aside = ".my_top.vhd.vigil-gen-0123456789abcdef-2.tmp",
                            .written = {uint64_t(status.st_size), status.st_mtim.tv_sec,
                                        uint32_t(status.st_mtim.tv_nsec), utils::checksumOf(readFile(mine))}});
    const std::string bytes = forged.encode();
    ASSERT_EQ(asUser(*user("nobody"),
                     [&] {
                         if (link(lock.c_str(), record.c_str()) != 0)
                             return "cannot link the lock file: " + errnoUnless(false);
                         const int fd = open(record.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
                         if (fd < 0)
                             return "cannot open the record: " + errnoUnless(false);
                         const std::string error =
                             errnoUnless(write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size()));
                         close(fd);
                         return error;
                     }),
              "");
    const Fingerprint crashed = outputsIn(fingerprint(work.path()));

    const CommandResult run = runOn({}, work.path(), {"later.yaml"}, runner);
    EXPECT_TRUE(failedWith(run, {"'" + record.string() + "'"})) << run.err;
    EXPECT_THAT(differences(crashed, outputsIn(fingerprint(work.path()))), IsEmpty());
    EXPECT_TRUE(fs::exists(mine));
}

TEST(InterruptedSets, ARecordAndAMarkOfAnotherUserInASharedFirstFolderAreRefusedAndThePrivateFoldersKeepTheirFiles) {
    if (const auto why = whyNoOtherUser())
        GTEST_SKIP() << *why;
    const auto runner = runAs({RUNNER, RUNNER});
    const auto nobody = *user("nobody");
    const EarlierRun work;
    giveToTheRunner(work.path());
    killAtTheMiddleRename(work.path(), runner);
    // The first folder is the other user's, shared with everybody; the rest stay the runner's own.
    const auto [record, first] = recordAndFirstFolder(work.path());
    shareSticky(first, nobody.first);
    const fs::path copy = first / "copy";
    utils::writeFile(copy, readFile(recordIn(first)));
    ASSERT_EQ(lchown(copy.c_str(), nobody.first, nobody.second), 0);
    fs::rename(copy, recordIn(first));
    utils::writeFile(first / record.mark, "");
    ASSERT_EQ(lchown((first / record.mark).c_str(), nobody.first, nobody.second), 0);
    const Fingerprint crashed = withoutLockFiles(fingerprint(work.path()));

    const CommandResult run = runOn({}, work.path(), {"later.yaml"}, runner);
    // It names the other user's record or mark.
    EXPECT_TRUE(failedWith(run, {"'" + first.string() + "/."})) << run.err;
    EXPECT_THAT(differences(crashed, withoutLockFiles(fingerprint(work.path()))), IsEmpty());
}

TEST(InterruptedSets, ARecordOfAnotherUserActsOnlyInTheFoldersThatHoldARecordOfItsCommit) {
    if (const auto why = whyNoOtherUser())
        GTEST_SKIP() << *why;
    const auto runner = runAs({RUNNER, RUNNER});
    const auto nobody = *user("nobody");
    const TempDir work;
    utils::writeFile(work / "waves.yaml", "vhdl: {disable: true}\ndoc: {disable: true}\nwaveforms: {path: team/}\n"
                                          "fuzzing_test: {num_batches: 1, num_cycles_per_batch: 64}\n");
    const fs::path team = work / "team";
    const fs::path other = work / "private/other";
    fs::create_directories(other);
    fs::create_directory(team);
    giveToTheRunner(work.path());
    // Anyone who may write into it may move any file in it anyway: the other user's record is obeyed there.
    ASSERT_EQ(chown(team.c_str(), 0, 0), 0);
    fs::permissions(team, fs::perms::all);

    // The other user's commit gave team/notes.txt a new content, whose earlier one waits under a temporary; its list of
    // folders names a folder of the runner's too, which holds nothing of it.
    const fs::path holder = team / ".notes.txt.vigil-gen-0123456789abcdef-1.tmp";
    utils::writeFile(holder, "earlier notes\n");
    struct stat status {};
    ASSERT_EQ(lstat(holder.c_str(), &status), 0);
    utils::CommitRecord theirs;
    theirs.run = utils::currentRun();
    theirs.folders = {".", "../private/other"};
    theirs.mark = ".commit.vigil-gen-0123456789abcdef-0.tmp";
    theirs.steps.push_back({.place = "notes.txt",
                            .temporary = holder.filename().string(),
                            .aside = ".notes.txt.vigil-gen-0123456789abcdef-2.tmp",
                            .replaces = true,
                            .written = {4, 1, 0, utils::checksumOf("new\n")},
                            .earlier = {uint64_t(status.st_size), status.st_mtim.tv_sec,
                                        uint32_t(status.st_mtim.tv_nsec), utils::checksumOf("earlier notes\n")}});
    utils::writeFile(recordIn(team), theirs.encode());
    for (const fs::path& path : {holder, recordIn(team)})
        ASSERT_EQ(lchown(path.c_str(), nobody.first, nobody.second), 0);
    const Fingerprint untouched = fingerprint(work / "private");

    // The stand-in tells each file made or removed, by its path.
    const CommandResult run = runOn({"log-steps"}, work.path(), {"waves.yaml"}, runner);
    EXPECT_TRUE(succeeded(run));
    EXPECT_EQ(readFile(team / "notes.txt"), "earlier notes\n");
    ASSERT_EQ(restorationsIn(run.err), 1) << run.err;
    EXPECT_THAT(lineWith(run.err, "restored the earlier files of "), HasSubstr("'" + team.string() + "'"));
    EXPECT_THAT(run.err, Not(HasSubstr((work / "private").string())));
    EXPECT_THAT(differences(untouched, fingerprint(work / "private")), IsEmpty());
}

/// The step of a later run in a copy of `earlier` that makes the mark, which commits its set; 0 if none does.
unsigned stepOfTheMark(const fs::path& earlier) {
    const TempDir probe;
    copyInto(earlier, probe.path());
    return stepMakingTheMark(stepsOfARun(probe.path()));
}

/// An earlier set, and copies of it in which the later run is killed among its renames, or right after its mark and
/// before anything of the completion: every folder of the set then holds a record.
class KilledCopies {
public:
    KilledCopies() : m_mark(stepOfTheMark(m_earlier.path())), m_sets(setsOf(m_earlier.path())) {}

    [[nodiscard]] const fs::path& earlier() const { return m_earlier.path(); }
    [[nodiscard]] unsigned mark() const { return m_mark; }
    [[nodiscard]] const Sets& sets() const { return m_sets; }
    /// Makes `work` a copy of the earlier set, and kills the later run there: right after its mark where `committed`.
    void killIn(const fs::path& work, bool committed) const {
        copyInto(m_earlier.path(), work);
        if (committed)
            ASSERT_TRUE(endedBy(runOn({.behaviours = "kill-at-step", .at = m_mark}, work, {"later.yaml"}), SIGKILL));
        else
            killAtTheMiddleRename(work);
    }

private:
    EarlierRun m_earlier;
    unsigned m_mark;
    Sets m_sets;
};

TEST(InterruptedSets, AFolderOfTheSetSwappedForAnEmptyOneIsNotTakenForItAndTheSetIsWholeOnceItIsBack) {
    // Killed among the renames, or right after the mark and before anything of the completion: every folder then
    // holds a record, whether it is the first, the last or another in the order of the locks.
    const KilledCopies copies;
    ASSERT_GT(copies.mark(), 0U);
    const Sets& sets = copies.sets();
    const std::vector<std::string> folders = foldersOfTheSet(copies.earlier());
    ASSERT_GT(folders.size(), 2u);
    for (const bool committed : {false, true})
        for (const std::string& relative : folders) {
            const TempDir work;
            ASSERT_NO_FATAL_FAILURE(copies.killIn(work.path(), committed));
            const fs::path folder = folderOfTheSet(work.path(), relative);
            const std::string name =
                std::string(committed ? "committed" : "among the renames") + ", '" + folder.string() + "' swapped";
            const Fingerprint crashed = withoutLockFiles(fingerprint(work.path()));
            fs::rename(folder, work / "away");
            fs::create_directory(folder);

            // It names the folder that it cannot tell, or one below it, which is gone with it, and touches none.
            const CommandResult meanwhile = runOn({"commit-fails"}, work.path(), {"later.yaml"});
            EXPECT_TRUE(failedWith(meanwhile, {"one of whose folders is '" + folder.string()})) << name;
            fs::remove_all(folder);
            fs::rename(work / "away", folder);
            EXPECT_THAT(differences(crashed, withoutLockFiles(fingerprint(work.path()))), IsEmpty()) << name;
            EXPECT_EQ(faultsAfterInterruption(work.path(), sets, committed ? Leaves::LATER : Leaves::EARLIER), "")
                << name;
        }
}

/// `entries` without `folder` and what it holds.
Fingerprint outside(Fingerprint entries, const fs::path& folder) {
    std::erase_if(entries, [&](const auto& entry) {
        return entry.first == folder.string() || entry.first.starts_with(folder.string() + '/');
    });
    return entries;
}

/// The folders of the set of the later run killed among its renames in `work`, relative to it, in the order of its
/// records: that of the folders' inodes, which differ from one copy of a set to another.
std::vector<fs::path> relativeFoldersIn(const fs::path& work) {
    std::vector<fs::path> folders;
    for (const std::string& relative : recordAndFirstFolder(work).first.folders)
        folders.push_back(fs::relative(folderOfTheSet(work, relative), work));
    return folders;
}

/// The folders of the set of a later run in a copy of `earlier`, relative to it.
std::vector<fs::path> relativeFoldersOfTheSet(const fs::path& earlier) {
    std::vector<fs::path> folders;
    for (const std::string& relative : foldersOfTheSet(earlier))
        folders.push_back(folderOfTheSet("/", relative).relative_path());
    return folders;
}

/// Empty if `work` holds the later set, where the folder `gone` holds only what a later run writes there, and not the
/// files of the earlier set that are gone with it; else what it does not hold.
std::string notTheLaterSetIn(const fs::path& work, const Sets& sets, const fs::path& gone) {
    const Fingerprint now = withoutSeeds(outputsIn(fingerprint(work)));
    if (const std::vector<std::string> changed = differences(outside(sets.later, gone), outside(now, gone));
        !changed.empty())
        return " the plain run did not leave the later set: " + changed.front() + ";";
    if (!fs::is_directory(work / gone))
        return " the plain run did not make '" + gone.string() + "' again;";
    for (const auto& [path, what] : now)
        if (const auto later = sets.later.find(path);
            path.starts_with(gone.string() + '/') && (later == sets.later.end() || later->second != what))
            return " the plain run left '" + path + "', which it does not write;";
    return "";
}

/// What goes wrong in `work` once the part that `gone`, a folder of an interrupted set, held of it is gone for good:
/// empty if nothing does. The next run, whose own first rename fails, says that the files of that folder were gone, and
/// leaves one set whole in the other folders, the later one where the set was `committed`, with no record; a plain run
/// then makes the folder again and leaves the later set whole.
std::string faultsAfterALoss(const fs::path& work, const Sets& sets, const fs::path& gone, bool committed) {
    std::string faults;
    const CommandResult next = runOn({"commit-fails"}, work, {"later.yaml"});
    if (!static_cast<bool>(failedWith(next, {"cannot be put in place", "Input/output error"})))
        faults += " the next run did not end at its first rename, but with \"" + errorLineOf(next) + "\";";
    // The folder, or those of the set below it.
    if (const std::string told = lineWith(next.err, " were gone");
        told.find("'" + (work / gone).string() + "'") == std::string::npos &&
        told.find("'" + (work / gone).string() + "/") == std::string::npos)
        faults += " the next run did not tell that the files of '" + gone.string() + "' were gone: \"" + told + "\";";
    const Fingerprint recovered = outputsIn(outside(fingerprint(work), gone));
    if (const std::vector<std::string> other = committed
                                                   ? differences(outside(sets.later, gone), withoutSeeds(recovered))
                                                   : differences(outside(sets.earlier, gone), recovered);
        !other.empty())
        faults += std::string(" the other folders do not hold the ") + (committed ? "later" : "earlier") +
                  " set: " + other.front() + ";";
    for (const auto& [path, what] : fingerprint(work))
        if (isRecordOrItsTemporary(path))
            faults += " the next run left " + path + ";";

    const CommandResult plain = runOn({}, work, {"later.yaml"});
    if (!static_cast<bool>(succeeded(plain)))
        faults += " a plain run after it failed with \"" + errorLineOf(plain) + "\";";
    faults += notTheLaterSetIn(work, sets, gone);
    return faults;
}

TEST(InterruptedSets, AFolderOfTheSetRemovedByHandAfterAKillIsToldGoneAndMadeAgainAndTheOthersHoldOneWholeSet) {
    // Killed among the renames, or right after the mark: then each folder of the set, with what it holds, is removed.
    const KilledCopies copies;
    ASSERT_GT(copies.mark(), 0U);
    const std::vector<fs::path> folders = relativeFoldersOfTheSet(copies.earlier());
    ASSERT_GT(folders.size(), 2u);
    for (const bool committed : {false, true})
        for (const fs::path& folder : folders) {
            const TempDir work;
            ASSERT_NO_FATAL_FAILURE(copies.killIn(work.path(), committed));
            fs::remove_all(work / folder);
            EXPECT_EQ(faultsAfterALoss(work.path(), copies.sets(), folder, committed), "")
                << (committed ? "committed, '" : "among the renames, '") << folder.string() << "' removed";
        }
}

TEST(InterruptedSets, AFolderOfTheSetMadeAgainEmptyByHandIsRefusedSayingHowToGoOnAndEitherWayLosesNoEarlierFile) {
    // An empty folder made by hand cannot be told from one put in the place of the set's while that is elsewhere.
    const EarlierRun earlier;
    const Sets sets = setsOf(earlier.path());
    for (const bool givenUp : {false, true})
        for (const bool first : {true, false}) {
            const TempDir work;
            copyInto(earlier.path(), work.path());
            killAtTheMiddleRename(work.path());
            // The first or the last in the order of this copy's records.
            const std::vector<fs::path> folders = relativeFoldersIn(work.path());
            ASSERT_GT(folders.size(), 2u);
            const fs::path folder = first ? folders.front() : folders.back();
            const std::string name = folder.string() + (givenUp ? ", the set given up" : ", the empty folder removed");
            fs::remove_all(work / folder);
            fs::create_directory(work / folder);
            const Fingerprint crashed = withoutLockFiles(fingerprint(work.path()));
            const CommandResult refused = runOn({"commit-fails"}, work.path(), {"later.yaml"});
            EXPECT_TRUE(failedWith(refused, {"one of whose folders is '" + (work / folder).string() + "'",
                                             "remove the empty folder '" + (work / folder).string() + "'",
                                             "to give the set up, move the record '.vigil-gen.journal' out of each"}))
                << name << '\n'
                << refused.err;
            EXPECT_THAT(differences(crashed, withoutLockFiles(fingerprint(work.path()))), IsEmpty()) << name;
            if (!givenUp) {
                fs::remove(work / folder);
                EXPECT_EQ(faultsAfterALoss(work.path(), sets, folder, /*committed=*/false), "") << name;
                continue;
            }
            // As the message says: the records and the temporaries beside them go elsewhere, and keep every earlier
            // file that the folders no longer hold.
            const fs::path aside = work / "given up";
            for (size_t i = 0; i < folders.size(); ++i) {
                // Those below the folder went with it.
                if (!fs::is_directory(work / folders[i]))
                    continue;
                fs::create_directories(aside / std::to_string(i));
                for (const auto& entry : fs::directory_iterator(work / folders[i]))
                    if (isTemporary(entry.path()) || entry.path() == recordIn(work / folders[i]))
                        fs::rename(entry.path(), aside / std::to_string(i) / entry.path().filename());
            }
            EXPECT_THAT(earlierContentsGone(outside(sets.earlier, folder), fingerprint(work.path())), IsEmpty())
                << name;
            const CommandResult plain = runOn({}, work.path(), {"later.yaml"});
            EXPECT_TRUE(succeeded(plain)) << name << '\n' << plain.err;
            fs::remove_all(aside);
            EXPECT_EQ(notTheLaterSetIn(work.path(), sets, folder), "") << name;
        }
}

/// The step of a later run in a copy of `earlier` that places the first record of its commit, and the last step
/// before its first rename onto an output.
std::pair<unsigned, unsigned> stepsBeforeAnyRename(const fs::path& earlier) {
    const TempDir probe;
    copyInto(earlier, probe.path());
    const std::vector<Step> steps = stepsOfARun(probe.path());
    const auto placed = std::ranges::find_if(steps, isPlacingOfARecord);
    // The renames onto outputs are those of a temporary onto a name that is none.
    const auto renamed = std::ranges::find_if(steps, [](const Step& step) {
        return step.call.starts_with("rename") && step.paths.size() == 2 && !isBookkeeping(step.paths[1]);
    });
    if (placed == steps.end() || renamed == steps.end() || renamed == steps.begin())
        return {0, 0};
    return {placed->number, std::prev(renamed)->number};
}

TEST(InterruptedSets, TheLineOfARecoveryAfterAKillBeforeAnyRenameNamesNoFolder) {
    const EarlierRun earlier;
    const Fingerprint before = fingerprint(earlier.path());
    const auto [placed, renamed] = stepsBeforeAnyRename(earlier.path());
    ASSERT_GT(placed, 0u);
    ASSERT_GE(renamed, placed);
    for (const unsigned at : {placed, renamed}) {
        const TempDir work;
        copyInto(earlier.path(), work.path());
        ASSERT_TRUE(endedBy(runOn({.behaviours = "kill-at-step", .at = at}, work.path(), {"later.yaml"}), SIGKILL));
        const Fingerprint killed = fingerprint(work.path());
        ASSERT_TRUE(std::ranges::any_of(killed, [](const auto& entry) { return entry.first.ends_with(".journal"); }))
            << "killed at step " << at << ", the run left no record";
        const CommandResult next = takeTheFolders(work.path());
        EXPECT_EQ(lineWith(next.err, "interrupted run"), "") << "killed at step " << at;
        EXPECT_THAT(differences(before, fingerprint(work.path())), IsEmpty()) << "killed at step " << at;
    }
}

/// A tmpfs mounted at a folder while it lives, which a test may mount anew, empty, as a reboot leaves it.
class Tmpfs {
public:
    explicit Tmpfs(fs::path folder) : m_folder(std::move(folder)) {
        fs::create_directories(m_folder);
        mountAnew();
    }
    ~Tmpfs() {
        if (m_mounted)
            (void)umount2(m_folder.c_str(), MNT_DETACH);
    }
    Tmpfs(const Tmpfs&) = delete;
    Tmpfs& operator=(const Tmpfs&) = delete;

    void mountAnew() {
        unmount();
        ASSERT_EQ(mount("tmpfs", m_folder.c_str(), "tmpfs", 0, nullptr), 0) << strerror(errno);
        m_mounted = true;
    }
    /// Leaves its empty mount point.
    void unmount() {
        if (std::exchange(m_mounted, false)) {
            ASSERT_EQ(umount2(m_folder.c_str(), MNT_DETACH), 0) << strerror(errno);
        }
    }

private:
    fs::path m_folder;
    bool m_mounted = false;
};

TEST(InterruptedSets, AFolderOnATmpfsMountedAgainEmptyAfterAKillIsToldGoneAndTheOthersHoldOneWholeSet) {
    if (const int refusal = privateMounts(); refusal != 0)
        GTEST_SKIP() << "this process cannot have mounts of its own: " << strerror(refusal);
    // The waveforms on a tmpfs of their own, which a reboot empties, or the folders of the assets on one mounted
    // above them; the steps of the later run are those of each layout, with a sync where a record follows one on the
    // other file system.
    for (const fs::path mounted : {"waveforms", "doc/extern/assets"}) {
        const TempDir probe(scratch());
        const Tmpfs probed(probe / mounted);
        layEarlierRun(probe.path());
        const unsigned mark = stepMakingTheMark(stepsOfARun(probe.path()));
        ASSERT_GT(mark, 0U) << mounted;
        for (const bool committed : {false, true}) {
            const TempDir work(scratch());
            Tmpfs tmpfs(work / mounted);
            layEarlierRun(work.path());
            const Sets sets = setsOf(work.path());
            if (committed)
                ASSERT_TRUE(
                    endedBy(runOn({.behaviours = "kill-at-step", .at = mark}, work.path(), {"later.yaml"}), SIGKILL));
            else
                killAtTheMiddleRename(work.path());
            ASSERT_FALSE(fs::is_empty(work / mounted)) << mounted;
            tmpfs.mountAnew();
            EXPECT_EQ(faultsAfterALoss(work.path(), sets, mounted, committed), "")
                << mounted << (committed ? ", committed" : ", among the renames");
        }
    }

    // Where no tmpfs is mounted there, one may be mounted elsewhere still, until the machine starts again.
    const TempDir work(scratch());
    Tmpfs waveforms(work / "waveforms");
    layEarlierRun(work.path());
    const Sets sets = setsOf(work.path());
    killAtTheMiddleRename(work.path());
    waveforms.unmount();
    const Fingerprint crashed = withoutLockFiles(fingerprint(work.path()));
    const CommandResult refused = runOn({"commit-fails"}, work.path(), {"later.yaml"});
    EXPECT_TRUE(failedWith(refused, {"one of whose folders is '" + (work / "waveforms").string() + "'",
                                     "if the tmpfs disk that the run wrote it on is not mounted there, mount it "
                                     "there again"}))
        << refused.err;
    EXPECT_THAT(differences(crashed, withoutLockFiles(fingerprint(work.path()))), IsEmpty());
    for (const auto& [path, what] : crashed)
        if (fs::path(path).filename() == ".vigil-gen.journal") {
            utils::CommitRecord record = utils::CommitRecord::decode(readFile(work / path));
            record.run.boot = "0123456789abcdef";
            utils::writeFile(work / path, record.encode());
        }
    EXPECT_EQ(faultsAfterALoss(work.path(), sets, "waveforms", /*committed=*/false), "") << "after a boot";
}

TEST(InterruptedSets, AnEarlierFileThatCannotBeGivenBackIsToldUnderItsOwnFolder) {
    if (const auto refused = whyNoAttribute("i"))
        GTEST_SKIP() << "the file system of the test folders keeps no attribute such as immutable: " << *refused;
    const EarlierRun earlier;
    // In each folder where a file had taken its place, that file is made immutable, so that it cannot be given back.
    size_t folders = 0;
    for (const std::string& relative : foldersOfTheSet(earlier.path())) {
        const TempDir work;
        copyInto(earlier.path(), work.path());
        killAtTheMiddleRename(work.path());
        const fs::path folder = folderOfTheSet(work.path(), relative);
        const utils::CommitRecord record = utils::CommitRecord::decode(readFile(recordIn(folder)));
        const auto renamed = std::ranges::find_if(record.steps, [&](const utils::CommitStep& step) {
            return step.replaces && step.written.checksum != step.earlier.checksum &&
                   utils::checksumOf(readFile(folder / step.place)) == step.written.checksum;
        });
        if (renamed == record.steps.end())
            continue;
        ++folders;
        const fs::path place = folder / renamed->place;
        CommandResult run;
        {
            const Attribute immutable(place, "i");
            ASSERT_TRUE(immutable.held()) << place;
            run = runOn({}, work.path(), {"later.yaml"});
        }
        EXPECT_TRUE(failedWith(run, {"cannot put back the earlier files of '" + folder.string() + "'",
                                     "'" + place.string() + "' could not be given back its earlier content"}))
            << place;
    }
    // So that one of them is not the folder whose record the run met first.
    EXPECT_GT(folders, 1u);
}

TEST(InterruptedSets, AnUndoThatCannotRemoveARecordStopsTheRunNamingItAndTheNextRunGoesOnOnceItCanBeRemoved) {
    if (const auto refused = whyNoAttribute("i"))
        GTEST_SKIP() << "the file system of the test folders keeps no attribute such as immutable: " << *refused;
    const EarlierRun earlier;
    const Sets sets = setsOf(earlier.path());
    const TempDir work;
    copyInto(earlier.path(), work.path());
    killAtTheMiddleRename(work.path());
    // The first folder's record goes last, once every earlier file is back.
    const fs::path first = recordAndFirstFolder(work.path()).second;
    {
        const Attribute immutable(recordIn(first), "i");
        ASSERT_TRUE(immutable.held()) << first;
        // The earlier files are back, the record stays, and the run writes nothing while it does, every time.
        for (const char* time : {"first", "again"}) {
            const Fingerprint before = fingerprint(work.path());
            const CommandResult run = runOn({}, work.path(), {"later.yaml"});
            EXPECT_EQ(run.exitCode, 1) << time << '\n' << run.err;
            // The setting that the line ends with is the one that chose the first folder, which the order of the
            // set's folders decides.
            EXPECT_THAT(
                errorLineOf(run),
                StartsWith("error: cannot remove the record '" + recordIn(first).string() +
                           "' of a commit: Operation not permitted; the earlier files of the interrupted run "
                           "that wrote it were given back, but this run writes none of its own while the record "
                           "stands: mend what stops its removal (the record may be immutable, or on a disk "
                           "mounted read-only), and run again, which removes it (in the output of "))
                << time;
            EXPECT_THAT(run.err, Not(HasSubstr("warning:"))) << time;
            EXPECT_EQ(mixIn(fingerprint(work.path()), {sets.earlier, sets.earlier}), "") << time;
            if (std::string(time) == "again") {
                EXPECT_THAT(differences(before, fingerprint(work.path())), IsEmpty());
            }
        }
    }
    EXPECT_EQ(faultsAfterInterruption(work.path(), sets, Leaves::EARLIER), "");
}

} // namespace
} // namespace tsvl::test
