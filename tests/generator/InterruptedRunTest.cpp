#include "generator/support/GeneratorRun.h"
#include "generator/support/RunFolders.h"
#include "generator/support/StandInRuns.h"
#include "tsvl/files/OutputFile.h"
#include "tsvl/files/SignalCleanup.h"
#include "tsvl/files/TemporaryFile.h"
#include "tsvl/files/TemporaryNames.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <set>
#include <spawn.h>
#include <sstream>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tsvl::test {
namespace {

using namespace testing;
namespace fs = std::filesystem;

/// A whole run, short enough to repeat, with what GHDL needs to replay it.
constexpr std::string_view EARLIER = "synthesis_tool: ghdl\nfuzzing_test: {num_batches: 1, num_cycles_per_batch: 64}\n";
/// A core that differs from the earlier one in each of its files, so that none of them is put in place unnoticed.
#define OTHER_CORE "synthesis_tool: ghdl\ninstance: {/: {connection_addr_width: 3}}\n"
/// Fuzzing that would run for minutes, into the same files.
constexpr std::string_view LONG_RUN = OTHER_CORE "fuzzing_test: {num_batches: 1000000}\n";
/// Fuzzing that goes on well beyond the point where a test sends its signal, and then ends: a run that does not end by
/// the signal ends by itself, and the test sees that it did.
constexpr std::string_view MEDIUM_RUN = OTHER_CORE "fuzzing_test: {num_batches: 400}\n";
constexpr std::string_view VECTORS = "TB_DavuRaviraVevo_fuzzing.testvectors";
constexpr std::string_view VECTORS_TEMPORARY = ".TB_DavuRaviraVevo_fuzzing.testvectors.vigil-gen-";

/// The temporaries of `entries`, which are taken out of it.
std::vector<std::string> takeTemporaries(Fingerprint& entries) {
    std::vector<std::string> temporaries;
    for (auto entry = entries.begin(); entry != entries.end();)
        if (isTemporary(entry->first)) {
            temporaries.push_back(entry->first);
            entry = entries.erase(entry);
        } else
            ++entry;
    return temporaries;
}

/// A folder that holds the files of a whole run from "earlier.yaml", and the configuration "later.yaml" of the run
/// that a test starts there.
class EarlierRun : public TempDir {
public:
    explicit EarlierRun(std::string_view later) {
        utils::writeFile(*this / "earlier.yaml", EARLIER);
        utils::writeFile(*this / "later.yaml", later);
        const CommandResult run = runCommand({generatorProgram(), "earlier.yaml"}, path());
        EXPECT_EQ(run.exitCode, 0) << run.err;
    }
};

/// Waits for `child`, but kills it if it goes on beyond `limit`: a run of LONG_RUN that ignored the signal that was to
/// end it would go on for minutes.
CommandResult waitAtMost(pid_t child, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            return resultOf(waitForStatus(child));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return resultOf(status);
}

struct Interrupted {
    CommandResult ending;
    bool midway; ///< The temporary of the test vectors had grown when the signal was sent.
};

/// How `how` starts a run that stops itself once the temporary of its test vectors holds 256 KiB, well into the
/// fuzzing, whatever the speed of the machine: the run makes that temporary twice, and the first goes before the
/// fuzzing begins, much smaller.
Start stoppedInTheFuzzing(Start how) {
    how.environment = environmentFor({.behaviours = "stop-at-size", .file = std::string(VECTORS), .stop = 256 * 1024});
    return how;
}

/// Whether the run `child`, started by `stoppedInTheFuzzing`, has stopped in the fuzzing; `status` holds how it ended
/// if it did not.
bool reachesTheFuzzing(pid_t child, int& status) {
    return stops(child, &status);
}

/// Runs "later.yaml" in `work`, sends it `signal` while it stands still in the fuzzing, with some of its vectors
/// written, and lets it go on: the signal comes there. Then waits for its end.
Interrupted interrupt(const fs::path& work, int signal, const Start& how = {}) {
    const TempDir logs;
    const pid_t child = startProgram(work, {"later.yaml"}, logs / "errors", stoppedInTheFuzzing(how));
    int status = 0;
    if (!reachesTheFuzzing(child, status))
        return {resultOf(status), false};
    kill(child, signal);
    kill(child, SIGCONT);
    return {resultOf(waitForStatus(child)), true};
}

TEST(InterruptedRun, LeavesTheEarlierRunAsItWasWhenASignalEndsIt) {
    // Each signal that ends a process from outside and can be caught; a CPU-time limit sends SIGXCPU.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM,
                             SIGPROF, SIGRTMIN}) {
        const EarlierRun work(MEDIUM_RUN);
        // A folder that the run makes for its files goes with them.
        fs::remove_all(work / "waveforms");
        const Fingerprint before = fingerprint(work.path());
        const Interrupted run = interrupt(work.path(), signal);
        ASSERT_TRUE(run.midway) << strsignal(signal) << ": the run was not interrupted in the fuzzing";
        EXPECT_TRUE(endedBy(run.ending, signal));
        EXPECT_THAT(differences(before, fingerprint(work.path())), IsEmpty()) << strsignal(signal);
    }
}

TEST(InterruptedRun, GoesOnThroughASignalThatWasIgnoredAtItsStart) {
    // As under nohup, or a background job's SIGINT.
    for (const int signal : {SIGHUP, SIGINT, SIGUSR1}) {
        const EarlierRun work(MEDIUM_RUN);
        const Fingerprint before = fingerprint(work.path());
        const Interrupted run = interrupt(work.path(), signal, {.ignored = signal});
        ASSERT_TRUE(run.midway) << strsignal(signal) << ": the run was not in the fuzzing";
        EXPECT_EQ(run.ending.exitCode, 0) << strsignal(signal);
        Fingerprint after = fingerprint(work.path());
        EXPECT_THAT(takeTemporaries(after), IsEmpty()) << strsignal(signal);
        EXPECT_TRUE(after.at("vhdl/DavuRaviraVevo.vhd") != before.at("vhdl/DavuRaviraVevo.vhd"))
            << strsignal(signal) << ": the later core is not in place";
    }
}

TEST(InterruptedRun, LeavesTheEarlierRunAsItWasWhenThePipeOfItsOutputCloses) {
    // As `vigil-gen later.yaml | head -c 20`: the progress of the fuzzing soon writes into a pipe that nobody reads.
    const EarlierRun work(OTHER_CORE "fuzzing_test: {num_batches: 1000000, report_progress: true}\n");
    fs::remove_all(work / "waveforms");
    const Fingerprint before = fingerprint(work.path());
    const TempDir logs;
    int pipe[2];
    ASSERT_EQ(pipe2(pipe, O_CLOEXEC), 0);
    const pid_t run = startProgram(work.path(), {"later.yaml"}, logs / "errors", {.output = pipe[1]});
    close(pipe[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe[0], STDIN_FILENO);
    const fs::path read = logs / "read";
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, read.c_str(), O_WRONLY | O_CREAT, 0644);
    const char* head[] = {"head", "-c", "20", nullptr};
    pid_t reader = 0;
    const int error = posix_spawnp(&reader, "head", &actions, nullptr, const_cast<char**>(head), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipe[0]);
    ASSERT_EQ(error, 0) << "cannot run head";
    EXPECT_EQ(waitFor(reader), 0);
    EXPECT_EQ(readFile(read), std::string("Running extensive test:").substr(0, 20));
    EXPECT_TRUE(endedBy(waitAtMost(run, std::chrono::seconds(120)), SIGPIPE)) << readFile(logs / "errors");
    EXPECT_THAT(differences(before, fingerprint(work.path())), IsEmpty());
}

TEST(InterruptedRun, LeavesOnlyTemporariesWhenKilledWhichTheNextRunRemoves) {
    const EarlierRun work(LONG_RUN);
    const Fingerprint before = fingerprint(work.path());
    const Interrupted run = interrupt(work.path(), SIGKILL);
    ASSERT_TRUE(run.midway);
    EXPECT_TRUE(endedBy(run.ending, SIGKILL));
    Fingerprint after = fingerprint(work.path());
    EXPECT_THAT(takeTemporaries(after), Contains(StartsWith("vhdl/" + std::string(VECTORS_TEMPORARY))));
    EXPECT_THAT(differences(before, after), IsEmpty());

    // One of a run that still goes on stays: that run holds it locked, in whatever process namespace it lives.
    utils::TemporaryNames names("vigil-gen");
    utils::RemovalList removals;
    const utils::TemporaryFile held(work / "vhdl/merge.vhd", names, removals, "merge.vhd");
    const std::string live = "vhdl/" + held.path().filename().string();
    const CommandResult next = runCommand({generatorProgram(), "earlier.yaml"}, work.path());
    EXPECT_EQ(next.exitCode, 0) << next.err;
    Fingerprint expected = before;
    expected[live] = "";
    EXPECT_THAT(differences(withoutSeeds(expected), withoutSeeds(fingerprint(work.path()))), IsEmpty());
}

TEST(InterruptedRun, LeavesTheEarlierRunAsItWasWhenAnErrorEndsIt) {
    struct Case {
        const char* name;
        std::string later;
        /// What stands in the way of the later run, made after the earlier one.
        std::function<void(const fs::path&)> obstacle;
        const char* complaint;
        /// Blocks of 512 bytes that a file of the run may reach; 0 for no limit.
        int fileSizeLimit = 0;
    };
    const auto folderAt = [](const char* file) {
        return [file](const fs::path& work) {
            remove(work / file);
            create_directories(work / file / "x");
        };
    };
    const auto nothing = [](const fs::path&) {};
    const std::string different = OTHER_CORE "fuzzing_test: {num_batches: 3, num_cycles_per_batch: 500}\n";
    const Case cases[] = {
        {"configuration", different + "clocks: {clock: {period: 5 ps}}", nothing,
         "The period of the clock 'clock' is less than the 8 ps"},
        // The pages are written after the simulations, when the files of the VHDL are complete.
        {"page", different, folderAt("doc/overview.html"), "doc/overview.html"},
        {"waveform", different, folderAt("waveforms/PacketIFCoreFuzzing.vcd"), "PacketIFCoreFuzzing.vcd"},
        {"full disk", different,
         [](const fs::path& work) {
             remove(work / "waveforms/PacketIFCoreFuzzing.vcd");
             create_symlink("/dev/full", work / "waveforms/PacketIFCoreFuzzing.vcd");
         },
         "cannot write 'waveforms/PacketIFCoreFuzzing.vcd' in full: No space left on device"},
        {"file size", different, nothing, "cannot write 'waveforms/PacketIFCoreFuzzing.vcd' in full: File too large",
         64},
    };
    for (const Case& test : cases) {
        const EarlierRun work(test.later);
        test.obstacle(work.path());
        const Fingerprint before = fingerprint(work.path());
        const std::string program = generatorProgram();
        const CommandResult run =
            test.fileSizeLimit == 0
                ? runCommand({program, "later.yaml", "--trace", "trace.txt"}, work.path())
                : runCommand({"sh", "-c", "ulimit -f " + std::to_string(test.fileSizeLimit) + R"( && exec "$0" "$@")",
                              program, "later.yaml", "--trace", "trace.txt"},
                             work.path());
        EXPECT_EQ(run.exitCode, 1) << test.name;
        const size_t error = run.err.find("error: ");
        EXPECT_TRUE(error != std::string::npos && run.err.find(test.complaint, error) != std::string::npos)
            << test.name << '\n'
            << run.err;
        // The trace tells what happened, also on a run that failed.
        EXPECT_THAT(differences(before, fingerprint(work.path())), ElementsAre("trace.txt: new")) << test.name;
    }
}

/// The generated GHDL script for one testbench alone: the design, then that testbench's analysis, elaboration and run.
CommandResult runTestbench(const fs::path& vhdl, std::string_view testbench, std::string_view other) {
    std::istringstream script(readFile(vhdl / "ghdl.sh"));
    const std::string name = "only_" + std::string(testbench) + ".sh";
    std::ofstream alone(vhdl / name);
    for (std::string line; std::getline(script, line);)
        if (line.find(other) == std::string::npos)
            alone << line << '\n';
    alone.close();
    CommandResult result = runCommand({"sh", name}, vhdl);
    remove(vhdl / name);
    return result;
}

bool passes(const CommandResult& ghdl) {
    return ghdl.exitCode == 0 && ghdl.output().find("error)") == std::string::npos;
}

/// The files of a run of `yaml` alone, but for its configuration.
Fingerprint filesOfRun(std::string_view yaml) {
    const GeneratorRun run(yaml);
    EXPECT_TRUE(run.succeeded());
    Fingerprint files = fingerprint(run.path());
    files.erase("config.yaml");
    return files;
}

TEST(RunsAtOnce, LeaveOneWholeSetOfTheirFiles) {
    // Each pair is two different cores, so that a testbench of one fails on the vectors of the other.
    const std::string configurations[] = {
        "synthesis_tool: ghdl\nfuzzing_test: {num_batches: 2, num_cycles_per_batch: 40}\n",
        "synthesis_tool: ghdl\nfuzzing_test: {num_batches: 1, num_cycles_per_batch: 90}\n"
        "instance: {/: {connection_addr_width: 3}}\n",
    };
    const Fingerprint alone[] = {withoutSeeds(filesOfRun(configurations[0])),
                                 withoutSeeds(filesOfRun(configurations[1]))};
    int waited = 0;
    for (int pair = 0; pair < 10; ++pair) {
        const TempDir work;
        const TempDir logs;
        utils::writeFile(work / "a.yaml", configurations[0]);
        utils::writeFile(work / "b.yaml", configurations[1]);
        const pid_t first = startProgram(work.path(), {"a.yaml"}, logs / "a");
        std::this_thread::sleep_for(std::chrono::milliseconds(pair));
        const pid_t second = startProgram(work.path(), {"b.yaml"}, logs / "b");
        EXPECT_EQ(waitFor(first), 0) << readFile(logs / "a");
        EXPECT_EQ(waitFor(second), 0) << readFile(logs / "b");
        for (const char* log : {"a", "b"})
            waited += readFile(logs / log).find("waiting for another run that writes into") != std::string::npos;

        // What the two runs one after the other leave: the files of the last, and those of the first that it does
        // not write.
        Fingerprint files = fingerprint(work.path());
        files.erase("a.yaml");
        files.erase("b.yaml");
        files = withoutSeeds(files);
        const auto whole = [&](int last) {
            Fingerprint expected = alone[last];
            expected.insert(alone[1 - last].begin(), alone[1 - last].end());
            return differences(expected, files);
        };
        EXPECT_TRUE(whole(0).empty() || whole(1).empty())
            << "pair " << pair << " mixes its files: " << PrintToString(whole(0)) << PrintToString(whole(1));
        EXPECT_TRUE(passes(runTestbench(work / "vhdl", "fuzzing", "_demonstration"))) << "pair " << pair;
    }
    // Each run puts its files in place in a moment; they seldom meet there.
    RecordProperty("waited", waited);
}

TEST(RunsAtOnce, LeaveTheTemporariesOfARunUnderWayInAnotherProcessNamespace) {
    const CommandResult allowed = runCommand({"unshare", "--pid", "--fork", "true"});
    if (allowed.exitCode != 0)
        GTEST_SKIP() << "this test cannot start a process in a new PID namespace: " << allowed.err;
    const EarlierRun work(MEDIUM_RUN);
    const TempDir logs;
    const pid_t first = startProgram(work.path(), {"later.yaml"}, logs / "errors", stoppedInTheFuzzing({}));
    int status = 0;
    ASSERT_TRUE(reachesTheFuzzing(first, status)) << readFile(logs / "errors");
    Fingerprint during = fingerprint(work.path());
    const std::vector<std::string> held = takeTemporaries(during);
    ASSERT_THAT(held, Contains(StartsWith("waveforms/")));

    // Its process numbers are not those of the first run: in it, the first run's number may be free or another's.
    const CommandResult second =
        runCommand({"unshare", "--pid", "--fork", generatorProgram(), "earlier.yaml"}, work.path());
    EXPECT_EQ(second.exitCode, 0) << second.err;
    Fingerprint after = fingerprint(work.path());
    EXPECT_THAT(takeTemporaries(after), IsSupersetOf(held));
    EXPECT_EQ(waitpid(first, &status, WNOHANG), 0) << "the first run ended: " << readFile(logs / "errors");

    // Ended now, the first run leaves what the second put in place, and nothing of its own.
    kill(first, SIGINT);
    kill(first, SIGCONT);
    EXPECT_TRUE(endedBy(resultOf(waitForStatus(first)), SIGINT));
    EXPECT_THAT(differences(after, fingerprint(work.path())), IsEmpty());
}

TEST(RunsAtOnce, TakeTurnsInAFolder) {
    const EarlierRun work("synthesis_tool: ghdl\nfuzzing_test: {num_batches: 2}\n");
    const Fingerprint before = fingerprint(work.path());
    // Another run is putting its files into vhdl/.
    AnotherRunsLock lock(work / "vhdl");
    ASSERT_TRUE(lock.held());
    const TempDir logs;
    const pid_t run = start({"stop-at-wait"}, work.path(), {"later.yaml"}, logs.path());
    ASSERT_TRUE(stops(run)) << readFile(logs / "err");
    EXPECT_THAT(readFile(logs / "err"),
                HasSubstr("waiting for another run that writes into '" + (work / "vhdl").string() + "'\n"));
    Fingerprint waiting = fingerprint(work.path());
    EXPECT_FALSE(takeTemporaries(waiting).empty());
    // The waiting run holds the folders that come before vhdl/ in its order of locking.
    EXPECT_TRUE(waiting.contains("vhdl/.vigil-gen.lock"));
    std::erase_if(waiting, [](const auto& entry) { return entry.first.ends_with(".vigil-gen.lock"); });
    EXPECT_THAT(differences(before, waiting), IsEmpty());

    ASSERT_EQ(kill(run, SIGCONT), 0);
    lock.release();
    EXPECT_EQ(waitFor(run), 0) << readFile(logs / "err");
    EXPECT_NE(readFile(work / "vhdl/TB_DavuRaviraVevo_fuzzing.testvectors"),
              before.at("vhdl/TB_DavuRaviraVevo_fuzzing.testvectors"));
    Fingerprint after = fingerprint(work.path());
    EXPECT_THAT(takeTemporaries(after), IsEmpty());
}

TEST(RunsAtOnce, SayWhichFolderTheyWaitForEscaped) {
    const TempDir work;
    const std::string folder = "w\nav\x1b";
    utils::writeFile(work / "later.yaml",
                     "vhdl: {disable: true}\ndoc: {disable: true}\nwaveforms: {path: \"w\\nav\\e/\"}\n"
                     "fuzzing_test: {num_batches: 1, num_cycles_per_batch: 64}\n");
    create_directories(work / folder);
    AnotherRunsLock lock(work / folder);
    ASSERT_TRUE(lock.held());
    const TempDir logs;
    const pid_t run = start({"stop-at-wait"}, work.path(), {"later.yaml"}, logs.path());
    ASSERT_TRUE(stops(run)) << readFile(logs / "err");
    ASSERT_EQ(kill(run, SIGCONT), 0);
    lock.release();
    EXPECT_EQ(waitFor(run), 0) << readFile(logs / "err");
    EXPECT_THAT(readFile(logs / "err"),
                HasSubstr("waiting for another run that writes into '" + work.path().string() + "/w\\x0aav\\x1b'\n"));
    EXPECT_TRUE(exists(work / folder / "PacketIFCoreDemonstration.vcd"));
}

TEST(OutputLinks, RefuseALinkToAnotherOutputOrToTheConfiguration) {
    struct Case {
        const char* link;
        const char* target;
        const char* complaint;
    };
    const Case cases[] = {
        // The page does not exist yet: the link still leads to it.
        {"vhdl/DavuRaviraVevo_inst.vhd", "../doc/index.html",
         "vhdl/instantiation_template_vhdl 'vhdl/DavuRaviraVevo_inst.vhd' and doc/path 'doc/' (its file "
         "'doc/index.html') are the same file"},
        {"vhdl/ghdl.sh", "../config.yaml", "is the configuration file, which the run must not overwrite"},
        {"doc/index.html", "../config.yaml", "is the configuration file, which the run must not overwrite"},
    };
    for (const auto& [link, target, complaint] : cases) {
        const TempDir work;
        utils::writeFile(work / "config.yaml", EARLIER);
        create_directories(work / "vhdl");
        create_directories(work / "doc");
        create_symlink(target, work / link);
        const Fingerprint before = fingerprint(work.path());
        const CommandResult run = runCommand({generatorProgram(), "config.yaml"}, work.path());
        EXPECT_EQ(run.exitCode, 1) << link;
        EXPECT_THAT(run.err, HasSubstr(complaint)) << link;
        EXPECT_THAT(differences(before, fingerprint(work.path())), IsEmpty()) << link;
    }
}

/// The files that the guide says each synthesis tool adds to the VHDL, by their paths.
const std::map<std::string, std::set<std::string>> TOOL_FILES = {
    {"none", {"vhdl/files.txt"}},
    {"ghdl", {"vhdl/ghdl.sh"}},
    {"intel_quartus",
     {"vhdl/DavuRaviraVevo.tcl", "vhdl/DavuRaviraVevo.qsf", "vhdl/DavuRaviraVevo.qpf", "vhdl/clocks.sdc",
      "vhdl/constraints.sdc", "vhdl/modelsim_TB_DavuRaviraVevo_demonstration.do",
      "vhdl/modelsim_TB_DavuRaviraVevo_fuzzing.do"}},
    {"xilinx_vivado", {"vhdl/vivado.tcl", "vhdl/clocks.xdc", "vhdl/constraints.xdc"}},
};

TEST(PlannedFiles, AreExactlyTheFilesOfEachSynthesisTool) {
    // Every file that a run writes is planned, and every one planned must be written, or the run fails.
    const std::string settings = "fuzzing_test: {num_batches: 1, num_cycles_per_batch: 16}\n";
    const GeneratorRun plain("synthesis_tool: none\n" + settings);
    ASSERT_TRUE(plain.succeeded());
    // The VHDL files in the order of analysis, and what does not depend on the tool.
    std::set<std::string> common = {"vhdl/TB_DavuRaviraVevo_fuzzing.testvectors", "vhdl/DavuRaviraVevo_inst.vhd"};
    std::istringstream list(plain.read("vhdl/files.txt"));
    for (std::string line; std::getline(list, line);)
        if (!line.starts_with('#'))
            common.insert("vhdl/" + (line.starts_with('"') ? line.substr(1, line.size() - 2) : line));
    for (const std::string& file : plain.writtenFiles())
        if (!file.starts_with("vhdl/"))
            common.insert(file);
    EXPECT_THAT(common, AllOf(Contains("vhdl/DavuRaviraVevo.vhd"), Contains("doc/index.html"),
                              Contains("waveforms/PacketIFCoreFuzzing.vcd")));

    for (const auto& [tool, files] : TOOL_FILES) {
        const GeneratorRun run("synthesis_tool: " + tool + "\n" + settings);
        ASSERT_TRUE(run.succeeded()) << tool;
        std::set<std::string> expected = common;
        expected.insert(files.begin(), files.end());
        const std::vector<std::string> written = run.writtenFiles();
        std::vector<std::string> unexpected;
        std::ranges::set_difference(written, expected, std::back_inserter(unexpected));
        std::vector<std::string> missing;
        std::ranges::set_difference(expected, written, std::back_inserter(missing));
        EXPECT_THAT(unexpected, IsEmpty()) << tool;
        EXPECT_THAT(missing, IsEmpty()) << tool;
    }
}

} // namespace
} // namespace tsvl::test
