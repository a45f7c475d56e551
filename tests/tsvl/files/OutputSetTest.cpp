/*
 * Follows an OutputSet through its course: outputs are added, checked, written to temporaries, and
 * then put in place together by commit, or dropped when the set ends without one. Links, protected
 * inputs, streams, early outputs and the leftovers of dead runs are tried on the way. Several
 * tests close the set's scope before they look at the folder, because part of the cleaning up is
 * done when the set is destroyed.
 */
#include "tsvl/files/OutputSet.h"

#include "support/Errors.h"
#include "support/Files.h"
#include "tsvl/files/OutputFile.h"

#include <gmock/gmock.h>

#include <array>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tsvl::utils {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;
using testing::StartsWith;

/// The names in `folder`, sorted.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(folder))
        names.push_back(item.path().filename().string());
    // directory_iterator gives the names in no set order, and the tests compare them by position.
    std::ranges::sort(names);
    return names;
}

TEST(OutputSet, PutsItsFilesInPlaceOnlyWhenCommitted) {
    const test::TempDir dir;
    writeFile(dir / "a.vhd", "earlier");
    {
        OutputSet outputs("vigil-gen");
        outputs.add(dir / "a.vhd", {"vhdl/path", "vhdl/"});
        outputs.add(dir / "new/b.vhd", {"vhdl/path", "vhdl/"});
        outputs.check();
        writeFile(outputs, dir / "a.vhd", "later");
        writeFile(outputs, dir / "new/b.vhd", "b");
        // Written, but under names that nobody takes for outputs.
        EXPECT_EQ(test::readFile(dir / "a.vhd"), "earlier");
        const std::vector<std::string> names = namesIn(dir.path());
        // The temporary of a.vhd, a.vhd itself and the folder `new`. The dot sorts before letters,
        // so the temporary comes first.
        ASSERT_EQ(names.size(), 3);
        EXPECT_THAT(names[0], StartsWith(".a.vhd.vigil-gen-"));
        EXPECT_THAT(names[0], testing::EndsWith(".tmp"));
        outputs.commit();
        EXPECT_EQ(test::readFile(dir / "a.vhd"), "later");
        EXPECT_EQ(test::readFile(dir / "new/b.vhd"), "b");
    }
    EXPECT_THAT(namesIn(dir.path()), ElementsAre("a.vhd", "new"));
}

TEST(OutputSet, LeavesEveryEarlierFileAsItWasUnlessCommitted) {
    const test::TempDir dir;
    writeFile(dir / "a.vhd", "earlier");
    {
        OutputSet outputs("vigil-gen");
        outputs.add(dir / "a.vhd", {"vhdl/path", "vhdl/"});
        outputs.add(dir / "new/deeper/b.vhd", {"vhdl/path", "vhdl/"});
        // Still open when the scope ends. Being declared after the set, it is destroyed before it,
        // so the set drops one output cut short and one written in full.
        OutputFile half(outputs, dir / "a.vhd");
        half << "cut short";
        writeFile(outputs, dir / "new/deeper/b.vhd", "b");
    }
    // Also the folders that only the temporaries needed are gone.
    EXPECT_THAT(namesIn(dir.path()), ElementsAre("a.vhd"));
    EXPECT_EQ(test::readFile(dir / "a.vhd"), "earlier");
}

TEST(OutputSet, RefusesAFileOutsideTheSetAndACommitThatMissesOne) {
    const test::TempDir dir;
    OutputSet outputs("vigil-gen");
    outputs.add(dir / "a", {"doc/path", "doc/"});
    outputs.add(dir / "b", {"doc/path", "doc/"});
    // A path that was never added has no place in the set, so opening it is a mistake of the
    // caller, hence logic_error.
    EXPECT_ERROR(std::logic_error, "is not an output of the run", OutputFile(outputs, dir / "c"));
    writeFile(outputs, dir / "a", "a");
    // commit looks for outputs that were not written before it moves any: `b` is missing, so `a`,
    // though complete, does not appear either.
    EXPECT_ERROR(std::logic_error, "doc/path 'doc/' (its file '" + (dir / "b").string() + "') was planned, but not",
                 outputs.commit());
    EXPECT_FALSE(fs::exists(dir / "a"));
}

TEST(OutputSet, RefusesAStreamOpenedAfterItsStart) {
    OutputSet outputs("vigil-gen");
    std::array<int, 2> pipeEnds{};
    ASSERT_EQ(pipe(pipeEnds.data()), 0);
    // A file that the run opened itself, under the number that an output names.
    const std::string late = "/proc/self/fd/" + std::to_string(pipeEnds[1]);
    // A path below /proc/self/fd means whatever the process holds under that number now, so the
    // number alone does not show whether the caller of the program provided the stream.
    EXPECT_ERROR(std::runtime_error,
                 "vhdl/path '" + late + "' names stream " + std::to_string(pipeEnds[1]) +
                     ", which was not open when the run started",
                 outputs.add(late, {"vhdl/path", late}));
    EXPECT_ERROR(std::runtime_error, "--trace '" + late + "' names stream", outputs.addEarly(late, "--trace"));
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    // Standard output was open from the start, so the same rule lets it through.
    EXPECT_NO_THROW(outputs.add("/dev/stdout", {"vhdl/path", "/dev/stdout"}));
}

TEST(OutputSet, FollowsEveryLinkToTheFileItReplaces) {
    const test::TempDir dir;
    fs::create_directories(dir / "vhdl");
    fs::create_directories(dir / "doc");
    // A link whose target does not exist yet.
    fs::create_symlink("../doc/index.html", dir / "vhdl/inst.vhd");
    // The link's target is relative to the folder of the link, so vhdl/../doc/index.html and
    // doc/index.html have to resolve to one place, even with no file there yet.
    EXPECT_EQ(finalPlace(dir / "vhdl/inst.vhd"), finalPlace(dir / "doc/index.html"));
    EXPECT_TRUE(isSameFile(dir / "vhdl/inst.vhd", dir / "doc/index.html"));
    EXPECT_EQ(finalPlace(dir / "vhdl/../missing/../doc/x"), fs::canonical(dir.path()) / "doc/x");

    OutputSet clash("vigil-gen");
    clash.add(dir / "doc/index.html", {"doc/path", "doc/"});
    clash.add(dir / "vhdl/inst.vhd", {"vhdl/instantiation_template_vhdl", (dir / "vhdl/inst.vhd").string()});
    // add takes both paths without complaint; only check compares the places they lead to. Without
    // it the later output would replace the earlier one.
    EXPECT_ERROR(std::runtime_error, "are the same file", clash.check());

    // Alone, it is written where the link leads, and the link stays.
    OutputSet alone("vigil-gen");
    alone.add(dir / "vhdl/inst.vhd", {"vhdl/instantiation_template_vhdl", "vhdl/inst.vhd"});
    alone.check();
    writeFile(alone, dir / "vhdl/inst.vhd", "template");
    alone.commit();
    // Had the temporary been renamed onto the link's own name, the link would now be a regular
    // file and doc/index.html would not exist.
    EXPECT_TRUE(fs::is_symlink(dir / "vhdl/inst.vhd"));
    EXPECT_EQ(test::readFile(dir / "doc/index.html"), "template");
}

TEST(OutputSet, OpensAFileByAnyPathThatLeadsToIt) {
    const test::TempDir dir;
    fs::create_directories(dir / "vhdl");
    fs::create_symlink("vhdl", dir / "link");
    OutputSet outputs("vigil-gen");
    // `a` is added through the link and written through the real folder, `b` the other way round.
    // The set therefore has to look up an output by its resolved place and not by the spelling of
    // its path.
    outputs.add(dir / "link/a.vhd", {"vhdl/path", "link/"});
    outputs.add(dir / "vhdl/b.vhd", {"vhdl/path", "link/"});
    outputs.check();
    writeFile(outputs, dir / "vhdl/a.vhd", "a");
    writeFile(outputs, dir / "missing/../link/b.vhd", "b");
    outputs.commit();
    EXPECT_EQ(test::readFile(dir / "vhdl/a.vhd"), "a");
    EXPECT_EQ(test::readFile(dir / "vhdl/b.vhd"), "b");
}

TEST(OutputSet, NeverReplacesAProtectedInputThroughAnyPath) {
    const test::TempDir dir;
    writeFile(dir / "config.yaml", "a: 1");
    fs::create_symlink(dir / "config.yaml", dir / "link.yaml");
    fs::create_symlink(dir / "config.yaml", dir / "link2.yaml");
    fs::create_hard_link(dir / "config.yaml", dir / "hard.yaml");
    fs::create_directory(dir / "sub");
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);

    // Five ways to one file: its own name, a hard link, a second symbolic link and two paths with
    // `..`. Resolving links does not reveal the hard link, whose path is different; only the
    // identity of the file itself does.
    for (const fs::path& output : {dir / "config.yaml", dir / "hard.yaml", dir / "link2.yaml",
                                   dir / "sub/../config.yaml", dir / "missing/../config.yaml"}) {
        OutputSet outputs("vigil-gen");
        // The input is protected through a link as well, so neither side of the comparison need be
        // the plain path.
        outputs.protect(dir / "link.yaml", "the configuration file");
        outputs.add(output, {"vhdl/path", output.string()});
        EXPECT_ERROR(std::runtime_error, "is the configuration file, which the run must not overwrite",
                     outputs.check());
        // An early output is refused as soon as it is added, while an ordinary one is accepted by
        // add and refused by check.
        EXPECT_ERROR(std::runtime_error, "is the configuration file", (void)outputs.addEarly(output, "--trace"));
    }
    // Neither path exists, and the second shares only its last name with the input, which must not
    // be enough to refuse it.
    for (const fs::path& output : {dir / "other.yaml", dir / "missing/config.yaml"}) {
        OutputSet outputs("vigil-gen");
        outputs.protect(dir / "link.yaml", "the configuration file");
        outputs.add(output, {"vhdl/path", output.string()});
        EXPECT_NO_THROW(outputs.check()) << output;
    }
    // Writing into a pipe destroys nothing.
    OutputSet outputs("vigil-gen");
    outputs.protect(dir / "pipe", "the configuration file");
    outputs.add(dir / "pipe", {"vhdl/path", "pipe"});
    EXPECT_NO_THROW(outputs.check());
    EXPECT_EQ(test::readFile(dir / "config.yaml"), "a: 1");
}

TEST(OutputSet, ChecksThatEachFileCanTakeItsPlaceBeforeTheFirstDoes) {
    const test::TempDir dir;
    writeFile(dir / "a", "earlier");
    OutputSet outputs("vigil-gen");
    outputs.add(dir / "a", {"vhdl/path", "vhdl/"});
    outputs.add(dir / "b", {"doc/path", "doc/"});
    writeFile(outputs, dir / "a", "later");
    writeFile(outputs, dir / "b", "later");
    // Something came in the way while the run wrote.
    fs::create_directory(dir / "b");
    // `a` was added first and could take its place, but the folder at `b` is found before any file
    // is moved. Otherwise a failing commit would leave new and earlier files mixed.
    EXPECT_ERROR(FileError,
                 "doc/path 'doc/' (its file '" + (dir / "b").string() + "') cannot be put in place: '" +
                     (dir / "b").string() + "' is a folder",
                 outputs.commit());
    EXPECT_EQ(test::readFile(dir / "a"), "earlier");
}

TEST(OutputSet, KeepsThePermissionsOfTheFileItReplaces) {
    const test::TempDir dir;
    writeFile(dir / "ghdl.sh", "earlier");
    // owner_all is 0700. The replacement is a new file with permissions of its own, so commit has
    // to carry the execute bit over.
    fs::permissions(dir / "ghdl.sh", fs::perms::owner_all);
    OutputSet outputs("vigil-gen");
    outputs.add(dir / "ghdl.sh", {"synthesis_tool", "ghdl"});
    writeFile(outputs, dir / "ghdl.sh", "later");
    outputs.commit();
    EXPECT_EQ(fs::status(dir / "ghdl.sh").permissions(), fs::perms::owner_all);
}

TEST(OutputSet, RemovesOnlyTheTemporariesThatNoLivingRunHolds) {
    const test::TempDir dir;
    writeFile(dir / "a", "earlier");
    // A process that is gone left its temporary, as after SIGKILL.
    const pid_t child = fork();
    if (child == 0) {
        OutputSet outputs("vigil-gen");
        outputs.add(dir / "a", {"vhdl/path", "vhdl/"});
        OutputFile file(outputs, dir / "a");
        file << "x";
        file.flush();
        // _exit runs no destructors, so neither the temporary nor the set cleans up, and the file
        // stays behind without a holder.
        _exit(0);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    waitpid(child, &status, 0);
    // The earlier `a` and the temporary that the child left.
    ASSERT_THAT(namesIn(dir.path()), testing::SizeIs(2));
    // What an earlier version named by its process and did not lock: of a number that no process has, and of the
    // process above, which is gone. One of a process that lives may still be written, unlocked as it is.
    writeFile(dir / ".b.vigil-gen-99999999999-0.tmp", "stale");
    writeFile(dir / (".b.vigil-gen-" + std::to_string(child) + "-1.tmp"), "stale");
    const pid_t older = fork();
    if (older == 0) {
        // Does nothing but keep its process number in use until the test kills it.
        pause();
        _exit(0);
    }
    ASSERT_GT(older, 0);
    const std::string olderLive = ".c.vigil-gen-" + std::to_string(older) + "-0.tmp";
    writeFile(dir / olderLive, "being written");
    // One of a run that still writes it, whatever that run's process is called; and one of another program.
    TemporaryNames names("vigil-gen");
    RemovalList removals;
    // Lives until the end of the test, so it is still held while the set below commits and when
    // the folder is listed.
    const TemporaryFile live(dir / "b", names, removals, "b");
    writeFile(dir / ".b.other-1-0.tmp", "not ours");
    {
        OutputSet outputs("vigil-gen");
        outputs.add(dir / "a", {"vhdl/path", "vhdl/"});
        writeFile(outputs, dir / "a", "later");
        outputs.commit();
    }
    // Ended only after the commit, which had to find it alive, and before the expectation, so that
    // no child outlives a failure.
    kill(older, SIGKILL);
    waitpid(older, &status, 0);
    // Three are gone: the child's temporary of `a` and the two stale ones of `b`. The rest stand
    // in sorted order, with the names that begin with a dot first.
    EXPECT_THAT(namesIn(dir.path()), ElementsAre(".b.other-1-0.tmp", live.path().filename().string(), olderLive, "a"));
}

TEST(OutputSet, WritesAnEarlyOutputOnceCheckedWhetherTheRunSucceedsOrNot) {
    const test::TempDir dir;
    writeFile(dir / "trace", "earlier");
    {
        OutputSet outputs("vigil-gen");
        std::ostream& trace = outputs.addEarly(dir / "trace", "--trace");
        outputs.add(dir / "a", {"vhdl/path", "vhdl/"});
        // Text sent before the check is kept and ends up in front of what follows it: "before "
        // and "after" arrive as "before after".
        trace << "before ";
        outputs.check();
        trace << "after";
        EXPECT_EQ(test::readFile(dir / "trace"), "earlier");
        // The run fails: its other files stay as they were, but the trace tells why.
        outputs.finishEarly({}, {});
    }
    EXPECT_EQ(test::readFile(dir / "trace"), "before after");
    EXPECT_FALSE(fs::exists(dir / "a"));

    // One that would replace another output is not written at all.
    {
        OutputSet outputs("vigil-gen");
        outputs.addEarly(dir / "trace", "--trace") << "x";
        outputs.add(dir / "trace", {"vhdl/path", "vhdl/"});
        EXPECT_ERROR(std::runtime_error, "are the same file", outputs.check());
        // After a failed check the early output is dropped silently: both callbacks fail the test
        // if they are called, and the trace must keep its text.
        outputs.finishEarly([](const fs::path&) { ADD_FAILURE(); },
                            [](const fs::path&, const std::string&) { ADD_FAILURE(); });
    }
    EXPECT_EQ(test::readFile(dir / "trace"), "before after");

    // A run that ends before the check makes new files only.
    std::vector<fs::path> leftAlone;
    {
        OutputSet outputs("vigil-gen");
        outputs.addEarly(dir / "trace", "--trace") << "x";
        outputs.addEarly(dir / "fresh", "--trace") << "fresh";
        // No check has compared these paths with the other outputs, so a file that already exists
        // is kept and reported to the first callback, while `fresh`, where nothing stood, is
        // written.
        outputs.finishEarly([&](const fs::path& file) { leftAlone.push_back(file); }, {});
    }
    EXPECT_THAT(leftAlone, ElementsAre(dir / "trace"));
    EXPECT_EQ(test::readFile(dir / "trace"), "before after");
    EXPECT_EQ(test::readFile(dir / "fresh"), "fresh");

    std::vector<std::pair<fs::path, std::string>> failed;
    {
        writeFile(dir / "file", "");
        OutputSet outputs("vigil-gen");
        // Nothing can be created below a regular file. Neither addEarly nor check throws for it;
        // the failure reaches the second callback along with its reason.
        outputs.addEarly(dir / "file/trace", "--trace") << "x";
        outputs.check();
        outputs.finishEarly({}, [&](const fs::path& file, const std::string& why) { failed.emplace_back(file, why); });
    }
    EXPECT_THAT(failed, ElementsAre(Pair(dir / "file/trace", "No such file or directory")));
}

TEST(OutputSet, GivesATemporaryOfALongNameRoomToo) {
    const test::TempDir dir;
    // A name of NAME_MAX bytes leaves no room for the dot and the tail of a temporary, so the
    // temporary has to shorten it.
    const std::string longest(NAME_MAX, 'x');
    OutputSet outputs("vigil-gen");
    outputs.add(dir / longest, {"doc/path", "doc/"});
    outputs.add(dir / (longest + 'x'), {"doc/path", "doc/"});
    writeFile(outputs, dir / longest, "a");
    // One byte too long for the final file, so writing must fail although a shortened temporary
    // name would fit. The listing below shows that only the first output has a temporary.
    EXPECT_ERROR(FileError, "File name too long", writeFile(outputs, dir / (longest + 'x'), "b"));
    EXPECT_THAT(namesIn(dir.path()), testing::SizeIs(1));
}

} // namespace
} // namespace tsvl::utils
