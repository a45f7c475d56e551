/*
 * Drives the generator as a user does, from a command line and a configuration, and checks its
 * exit code, its two output streams and the files that it leaves. Tests start the program in a
 * folder of its own through GeneratorRun or runCommand; where streams must be closed or redirected
 * first, a shell starts it. Where the state of the process or a design outside the core matters,
 * runInProcess runs a function inside the test instead. Tables of cases pair an input with a text
 * that the error must hold, and folders are compared by fingerprints.
 */
#include "generator/GeneratorMain.h"

#include "generator/support/GeneratorRun.h"
#include "generator/support/RunFolders.h"
#include "tsvl/config/ConfigTree.h"
#include "tsvl/files/OutputFile.h"
#include "tsvl/files/OutputSet.h"
#include "tsvl/frontend/Clock.h"
#include "tsvl/frontend/DesignScope.h"
#include "tsvl/frontend/Memory.h"
#include "tsvl/frontend/Pin.h"

#include <gmock/gmock.h>

#include <sstream>

namespace tsvl::test {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// Help wins over the rest of the command line: the run succeeds even when it names a configuration
// that does not exist. A bad command line fails, and gives its complaint first and the options
// after a blank line.
TEST(GeneratorMain, PrintsItsOptionsForHelpAndAfterABadCommandLine) {
    for (const auto& arguments : {std::vector<std::string>{"--help"}, {"--help", "missing.yaml"}}) {
        const GeneratorRun run("", arguments);
        EXPECT_TRUE(run.succeeded());
        EXPECT_THAT(run.result().out, AllOf(StartsWith("Davu-Ravira Vevo generator:"), HasSubstr("--trace arg")));
        EXPECT_THAT(run.writtenFiles(), IsEmpty());
    }

    // The last case holds an escape character, which must come back as the four characters \x1b.
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{}, "'--config' is required"},
        {{"config.yaml", "config.yaml"}, "too many positional"},
        {{"config.yaml", "--config", "config.yaml"}, "more than once"},
        {{"config.yaml", "--fast"}, "'--fast'"},
        {{"config.yaml", "--trace"}, "'--trace' is missing"},
        {{"config.yaml", "--fa\x1b[2Jst"}, "'--fa\\x1b[2Jst'"},
    };
    for (const auto& [arguments, complaint] : cases) {
        const GeneratorRun run("", arguments);
        EXPECT_TRUE(run.failedWith(complaint));
        EXPECT_THAT(run.result().err, AllOf(StartsWith("command line error: "), HasSubstr("\n\nDavu-Ravira Vevo")));
    }
    EXPECT_TRUE(GeneratorRun("", {"missing.yaml"}).failedWith("missing.yaml"));
}

// The trace goes to the standard error stream for "-", and otherwise to the file named. A trace
// that cannot be written costs the run nothing but a message: it still succeeds.
TEST(GeneratorMain, SendsTheTraceWhereItIsAskedTo) {
    const std::string defaults = "no clock found, use default clock settings.\n"
                                 "no clock period specified, use 100 MHz for simulation and export.\n";
    EXPECT_EQ(GeneratorRun(NO_OUTPUTS, {"--config", "config.yaml", "--trace", "-"}).result().output(), defaults);

    // A period of 4 ns is a rate of 1 / 4 ns = 250 MHz, which the trace shows.
    const GeneratorRun toFile(std::string(NO_OUTPUTS) + "clocks: {fast: 4 ns}", {"config.yaml", "--trace", "notes"});
    EXPECT_EQ(toFile.result().output(), "");
    EXPECT_THAT(toFile.writtenFiles(), ElementsAre("notes"));
    EXPECT_EQ(toFile.read("notes"), "found fast, period: 250 MHz\n");

    const std::pair<std::string, std::string> nowheres[] = {
        {"missing/notes", "No such file or directory"},
        {"", "Is a directory"},
        // Opened, but not written in full.
        {"/dev/full", "No space left on device"},
    };
    for (const auto& [nowhere, reason] : nowheres) {
        const GeneratorRun toNowhere(NO_OUTPUTS, {"config.yaml", "--trace", nowhere});
        EXPECT_TRUE(toNowhere.succeeded()) << nowhere;
        EXPECT_EQ(toNowhere.result().err, "failed to open trace file " + nowhere + ": " + reason + "\n");
    }
}

/// The lines of `text`, in their order.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

/// A short run with outputs, and a setting read by nothing, so that it prints a warning.
constexpr std::string_view WITH_WARNING = "fuzzing_test: {num_batches: 0}\n"
                                          "waveforms: {disable: true}\n"
                                          "doc: {disable: true}\n"
                                          "unknown_key: 1\n";

/// Runs the program through `sh -c`, with `redirections` behind it, in `work`, which holds "config.yaml".
CommandResult runRedirected(const fs::path& work, const std::string& redirections,
                            const std::vector<std::string>& arguments = {"config.yaml", "--trace", "trace.txt"}) {
    // The shell takes the program as $0 and its arguments as "$@", so that none of them is parsed
    // as shell text. With exec the program replaces the shell: it has the streams as redirected,
    // and the exit code is its own.
    std::vector<std::string> command = {"sh", "-c", R"(exec "$0" "$@" )" + redirections, generatorProgram()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return runCommand(command, work);
}

// The files of a run with open streams are the reference, and each way to close streams must give
// the same. The reference's lines on both streams and its VHDL are checked first, since the
// comparison would show nothing if that run printed or wrote nothing.
TEST(GeneratorMain, RunsWithClosedStandardStreamsAsIfTheyWereOpenOnDevNull) {
    const TempDir open;
    // The fuzzing prints its line once the run's first files are open, which a closed stream's number would be.
    const std::string yaml = std::string(WITH_WARNING) + "fuzzing_test: {num_batches: 1, num_cycles_per_batch: 64}\n";
    // The key fuzzing_test stands twice in this text. The later entry has to count, as the line of
    // batch 0 asked for below comes from a run that has a batch.
    utils::writeFile(open / "config.yaml", yaml);
    const std::vector<std::string> arguments = {"config.yaml", "--trace", "trace.txt"};
    const CommandResult reference = runRedirected(open.path(), "", arguments);
    ASSERT_EQ(reference.exitCode, 0) << reference.err;
    ASSERT_THAT(linesOf(reference.out), Contains(StartsWith("Warning: ")));
    ASSERT_THAT(linesOf(reference.err), Contains(StartsWith("Fuzzing test batch: 0")));
    const Fingerprint expected = withoutSeeds(fingerprint(open.path()));
    ASSERT_TRUE(expected.contains("vhdl/DavuRaviraVevo.vhd"));

    // A file that is opened gets the lowest free number. With ">&-" that would be 1, and what the
    // run prints would land in that file.
    for (const std::string closed : {"2>&-", ">&- 2>&-", "<&- >&- 2>&-", ">&-", "<&-"}) {
        const TempDir work;
        utils::writeFile(work / "config.yaml", yaml);
        const CommandResult run = runRedirected(work.path(), closed, arguments);
        EXPECT_EQ(run.exitCode, 0) << closed << '\n' << run.err;
        // The same files, byte for byte but for the random vectors, hold none of the lines that the program prints.
        EXPECT_THAT(differences(expected, withoutSeeds(fingerprint(work.path()))), IsEmpty()) << closed;
    }
}

// Each case first leaves the files of a good run, then asks for stream 7, which no redirection
// opens. The run must fail and leave the earlier files as they were.
TEST(GeneratorMain, RefusesAStreamThatWasNotOpenWhenTheRunStarted) {
    const std::string earlier(WITH_WARNING);
    struct Case {
        std::string setting;
        std::vector<std::string> arguments;
        std::string complaint;
    };
    const std::string templateKey = "vhdl/instantiation_template_vhdl";
    const Case cases[] = {
        {"vhdl: {instantiation_template_vhdl: /dev/fd/7}", {"config.yaml"}, templateKey + " '/dev/fd/7'"},
        {"vhdl: {instantiation_template_vhdl: /proc/self/fd/7}", {"config.yaml"}, templateKey + " '/proc/self/fd/7'"},
        {"", {"config.yaml", "--trace", "/dev/fd/7"}, "--trace '/dev/fd/7'"},
        {"", {"config.yaml", "--trace", "/proc/self/fd/7"}, "--trace '/proc/self/fd/7'"},
    };
    for (const auto& [setting, arguments, complaint] : cases) {
        const TempDir work;
        utils::writeFile(work / "config.yaml", earlier);
        ASSERT_EQ(runRedirected(work.path(), "").exitCode, 0);
        utils::writeFile(work / "config.yaml", earlier + setting);
        // Taken after the new configuration is written, so that this change is not counted as one
        // of the run.
        const Fingerprint before = fingerprint(work.path());

        const CommandResult run = runRedirected(work.path(), "", arguments);
        EXPECT_TRUE(failedWith(run, {complaint, "stream 7", "was not open when the run started"})) << complaint;
        EXPECT_THAT(differences(before, fingerprint(work.path())), IsEmpty()) << complaint;
    }

    // One that the run was started with is written into as it stands, also /dev/stdout once it is /dev/null's.
    const std::pair<std::string, std::string> held[] = {
        {"vhdl: {instantiation_template_vhdl: /dev/fd/7}", "7> held.vhd"},
        {"vhdl: {instantiation_template_vhdl: /proc/self/fd/7}", "7> held.vhd"},
        {"vhdl: {instantiation_template_vhdl: /dev/stdout}", ">&-"},
    };
    // With "7> held.vhd" the shell opens stream 7 before the run starts, so the same setting that
    // failed above succeeds.
    for (const auto& [setting, redirections] : held) {
        const TempDir work;
        utils::writeFile(work / "config.yaml", earlier + setting);
        const CommandResult run = runRedirected(work.path(), redirections, {"config.yaml"});
        EXPECT_EQ(run.exitCode, 0) << setting << '\n' << run.err;
        const Fingerprint written = fingerprint(work.path());
        EXPECT_FALSE(written.contains("vhdl/DavuRaviraVevo_inst.vhd")) << setting;
        if (redirections.starts_with("7>")) {
            EXPECT_THAT(written.at("held.vhd"), HasSubstr("example_instance: entity")) << setting;
        }
    }
}

// A run with "--trace -" gives the trace and the printed lines separately. Each command must then
// deliver the same trace to the stream that it names, mixed with the printed lines where both go
// to one place.
TEST(GeneratorMain, WritesATraceIntoAStreamOrAPipeAsItStands) {
    // Two clocks, so that the run prints a warning of its own beside the trace.
    const std::string yaml = std::string(NO_OUTPUTS) + "clocks: {fast: 4 ns, slow: 8 ns}";
    const GeneratorRun alone(yaml, {"config.yaml", "--trace", "-"});
    ASSERT_TRUE(alone.succeeded());
    const std::vector<std::string> printed = linesOf(alone.result().out);
    const std::vector<std::string> trace = linesOf(alone.result().err);
    ASSERT_THAT(printed, Contains(StartsWith("Warning: ")));
    ASSERT_THAT(trace, Contains("found fast, period: 250 MHz"));

    struct Case {
        const char* command;
        /// Where the trace ends: a file in the folder, or the standard output if empty.
        const char* file;
        /// The file holds what the run prints on its standard output too.
        bool withPrinted;
    };
    // A command in which cat reads the output needs pipefail, set below, to keep a failing exit
    // code of the program. The case with the pipe keeps that code in $ran, since the commands
    // after the run would otherwise replace it.
    const Case cases[] = {
        {R"("$0" config.yaml --trace /dev/stdout | cat)", "", true},
        {R"("$0" config.yaml --trace /dev/stdout > out.log 2>&1)", "out.log", true},
        {R"("$0" config.yaml --trace /proc/self/fd/3 3>&1 | cat)", "", true},
        {R"("$0" config.yaml --trace /dev/fd/3 3>>out.log)", "out.log", false},
        {R"("$0" config.yaml --trace /dev/stderr 2>>out.log)", "out.log", false},
        // Opened for reading and writing once the run has ended, the pipe lets a reader go that the run never met.
        {R"(mkfifo trace.fifo && { cat trace.fifo > out.log & "$0" config.yaml --trace trace.fifo; )"
         R"(ran=$?; : <> trace.fifo; wait; exit $ran; })",
         "out.log", false},
    };
    for (const auto& [command, file, withPrinted] : cases) {
        const TempDir work;
        utils::writeFile(work / "config.yaml", yaml);
        // What was there before stays in front of what the run appends.
        utils::writeFile(work / "out.log", "earlier\n");
        const CommandResult run =
            runCommand({"bash", "-c", std::string("set -o pipefail; ") + command, generatorProgram()}, work.path());
        EXPECT_EQ(run.exitCode, 0) << command << '\n' << run.err;
        EXPECT_THAT(run.err, Not(HasSubstr("trace"))) << command;

        std::vector<std::string> expected = trace;
        if (withPrinted)
            expected.insert(expected.end(), printed.begin(), printed.end());
        // The line "earlier" survives where the shell opens out.log to append. With a plain ">"
        // the shell empties the file before the run, as in the second case and in that of the
        // pipe.
        if (*file && std::string_view(command).find(">>") != std::string_view::npos)
            expected.emplace_back("earlier");
        // The order is left open, as two streams that end in one place may mix in any order.
        EXPECT_THAT(linesOf(*file ? readFile(work / file) : run.out), UnorderedElementsAreArray(expected)) << command;
        // Nothing is put in place of the stream: there is no temporary, and a pipe stays a pipe.
        for (const auto& entry : std::filesystem::directory_iterator(work.path())) {
            EXPECT_THAT(entry.path().filename().string(), AnyOf("config.yaml", "out.log", "trace.fifo")) << command;
        }
        if (std::string_view(command).starts_with("mkfifo")) {
            EXPECT_TRUE(std::filesystem::is_fifo(work / "trace.fifo"));
        }
    }
}

// No library can have such a name, so the run fails, and its error quotes the text with the
// variables replaced. That makes the three folders visible without reading an output file.
TEST(GeneratorMain, OffersItsThreeDirectoriesToTheConfiguration) {
    const TempDir work;
    utils::writeFile(work / "real/config.yaml", "vhdl: {library: '$(BinaryPath)|$(ConfigPath)|$(CurrentPath)'}");
    // The link tells the folders apart: $(ConfigPath) must be that of the real file, "real", and
    // $(CurrentPath) the one in which the program runs.
    create_symlink(work / "real/config.yaml", work / "link.yaml");
    const std::string binaries = canonical(generatorProgram()).parent_path();
    const std::string expected =
        binaries + '|' + canonical(work / "real").string() + '|' + canonical(work.path()).string();

    // The program is started by its full path and by its bare name, found through PATH; both must
    // give its own folder. The variable ConfigPath in the environment must not hide the one of the
    // run.
    for (const std::string& program : {generatorProgram().string(), generatorProgram().filename().string()})
        EXPECT_THAT(runCommand({"env", "PATH=" + binaries, "ConfigPath=stale", program, "link.yaml"}, work.path()).err,
                    HasSubstr('\'' + expected + '\''));
}

/// A run inside this process on `file` that reads the text "path", with `fallback` as default: the exit code and
/// the standard error stream, on which the text read ends up.
CommandResult readPathInProcess(const char* file, const char* fallback) {
    // The configuration "/dev/null" is empty, so that a run on it reads the fallback.
    return runInProcess(file, [&](const utils::YamlConfigTree& config, utils::OutputSet&) {
        std::cerr << config["path"].as(fallback);
        return 0;
    });
}

TEST(GeneratorMain, BeginsEachRunOfAProcessAfresh) {
    const TempWorkingDir work;
    utils::writeFile("config.yaml", "path: $(ConfigPath)");
    const std::string folder = canonical(work.path()).string();
    // The two kinds of run alternate, so that each comes to follow one of the other kind: a
    // refusal kept from the one, or a folder kept from the other, would show in the next run.
    for (int run = 0; run < 2; ++run) {
        // What a configuration without a folder of its own refuses is refused for that run alone.
        const CommandResult piped = readPathInProcess("/dev/null", "$(ConfigPath)/doc");
        EXPECT_EQ(piped.exitCode, 1);
        EXPECT_THAT(piped.err, StartsWith("error: config value 'path': '$(ConfigPath)/doc' cannot use $(ConfigPath): "
                                          "the configuration '/dev/null' is not a regular file"));
        const CommandResult inFolder = readPathInProcess("config.yaml", "");
        EXPECT_EQ(inFolder.exitCode, 0) << run;
        EXPECT_EQ(inFolder.err, folder) << run;
    }
}

TEST(GeneratorMain, KeepsTheLinesOfAnErrorAndEscapesWhatItQuotes) {
    // The message ends in a line feed of its own, and quotes a value that holds one of the file's.
    const GeneratorRun unknown(std::string(NO_OUTPUTS) + "instance: {AntiReplay0: {pipelining: \"hea\\nvy\\e\"}}");
    EXPECT_EQ(unknown.result().err,
              "error: config value 'instance/AntiReplay0/pipelining' (line 5): unknown value 'hea\\x0avy\\x1b' for "
              "enum vigil::Settings::Pipelining. Valid values are minimum, moderate or aggressive\n\n");

    // No configuration of the core has two clocks.
    const CommandResult twoClocks = runInProcess("/dev/null", [](utils::YamlConfigTree&, utils::OutputSet&) {
        // One memory is written under clocks of 100 and 50 MHz. The ClockScope ends with each
        // round of the loop, so each write has a clock of its own. The function would return 0, so
        // the exit code of 1 comes from the error raised on the way.
        DesignScope design;
        const InputPins address(2_b);
        const InputPins data(8_b);
        Memory<BVec> memory;
        memory.setup(4, BVec(8_b));
        for (const uint64_t frequency : {100'000'000, 50'000'000}) {
            const ClockScope clock{Clock(frequency)};
            memory[address] = data;
        }
        const OutputPins word(memory[address].read());
        design.postprocess();
        return 0;
    });
    EXPECT_EQ(twoClocks.exitCode, 1);
    const std::vector<std::string> lines = linesOf(twoClocks.err);
    // The message spans several lines, which must come out as lines and not as \x0a. The count is
    // asserted first, as lines[1] would be read beyond the end of a shorter list.
    ASSERT_GE(lines.size(), 4) << twoClocks.err;
    EXPECT_EQ(lines.front(), "error: Design failed: false Hint: All write ports to a memory must have the same clock!");
    EXPECT_EQ(lines[1], "from:");
    EXPECT_THAT(lines, Contains(" and from:"));
    EXPECT_THAT(lines.back(), StartsWith(" Location: "));
}

TEST(GeneratorMain, QuotesEachValueOfTheFileOrTheCommandLineEscaped) {
    // A value that would forge a line of its own on a terminal that shows it raw.
    const std::string forged = "\"x\\nerror: y\\e\"";
    // The text as a message shows it. It is also used inside YAML double quotes, where \x0a and
    // \x1b are escapes again, so that the value read from it is the same as that of the other
    // form.
    const std::string shown = "x\\x0aerror: y\\x1b";
    const std::string off = std::string(NO_OUTPUTS);
    const std::string outputsButVhdl =
        "doc: {disable: true}\nwaveforms: {disable: true}\nfuzzing_test: {num_batches: 0}\n";
    const TempDir elsewhere;
    // As the configuration, this file is read and refused because it holds a list. As the trace,
    // it is left unwritten because the run ends on a library named 1bad.
    const std::string oddName = "l\ni\x1b";
    utils::writeFile(elsewhere / oddName, "- a list\n");
    const std::string oddPath = (elsewhere / oddName).string();
    const std::string oddShown = (elsewhere / "l\\x0ai\\x1b").string();

    struct Case {
        std::string yaml;
        std::vector<std::string> arguments;
        std::string line;
        std::string quoted;
    };
    // The long library name is quoted by its first 32 characters. Once its escapes are read, the
    // forged part has 11: "x", a line feed, the 8 of "error: y" and an escape character. So 21
    // letters 'a' follow it.
    const Case cases[] = {
        {off + "target_technology: {vendor: " + forged + "}", {}, "error: ", "vendor: " + shown + " Location"},
        {off + "target_technology: {vendor: xilinx, family: " + forged + "}", {}, "error: ", "family " + shown + " is"},
        {off + "target_technology: {vendor: xilinx, device: " + forged + "}",
         {},
         "error: ",
         "string " + shown + " does"},
        {off + "target_technology: {vendor: xilinx}\ninstance: {'*': {memory_block: " + forged + "}}",
         {},
         "error: ",
         "memory_block " + shown + " is"},
        {off + "instance: {\"a\\nb\\e*\": {pipelining: heavy}}", {}, "error: ", "pattern 'a\\x0ab\\x1b*'"},
        {off + "vhdl: {library: " + forged + "}", {}, "error: ", "library '" + shown + "' is not"},
        {off + "vhdl: {library: \"" + shown + std::string(200, 'a') + "\"}",
         {},
         "error: ",
         "library '" + shown + std::string(21, 'a') + "...' is too long"},
        {off + "vhdl: {library: \"$(a\\nb\\e)\"}", {}, "error: ", "variable 'a\\x0ab\\x1b' not found"},
        {off + "clocks: {" + forged + ": 4 ns}", {}, "error: ", "clock name '" + shown + "' is not"},
        {off + "clocks: {clk: {frequency: 4 ns, reset_name: " + forged + "}}",
         {},
         "error: ",
         "reset_name '" + shown + "' is not"},
        {off + "clocks: {clk: \"4\\nparsec\\e\"}", {}, "error: ", "unit 'parsec\\x1b'. must be one of (ps"},
        {off + "clocks: {clk: \"4\\nparsec\\e\"}", {}, "error: ", "THz), in '4\\x0aparsec\\x1b'"},
        {off + "clocks: {clk: \"inf\\n\\e\"}", {}, "error: ", "frequency 'inf\\x0a\\x1b' is out of range"},
        {off + "clocks: {clk: \"4 ns\\nx\\e\"}",
         {},
         "error: ",
         "frequency '4 ns\\x0ax\\x1b' goes on after its unit: 'x\\x1b'"},
        {outputsButVhdl + "synthesis_tool: " + forged, {}, "error: ", "tool: " + shown + ": config value"},
        {outputsButVhdl + "vhdl: {path: \"config.yaml/" + shown + "\"}",
         {},
         "error: ",
         "vhdl/path 'config.yaml/" + shown + "' cannot be written"},
        {"", {"n\no\x1b.yaml"}, "error: ", "file 'n\\x0ao\\x1b.yaml': it does not exist"},
        {"", {oddPath}, "error: ", oddShown + " is not a yaml map"},
        {off + "vhdl: {library: 1bad}",
         {"config.yaml", "--trace", "config.yaml/t\nx\x1b"},
         "failed to open trace file ",
         "config.yaml/t\\x0ax\\x1b"},
        {off + "vhdl: {library: 1bad}",
         {"config.yaml", "--trace", oddPath},
         "the trace is not written to ",
         oddShown + ": the run ended"},
    };
    // A case passes if one line has the expected start and quote. It fails if a line holds a raw
    // escape character or starts with "error: y", as the second half of the value would if its
    // line feed were printed as it is.
    for (const auto& [yaml, arguments, line, quoted] : cases) {
        const GeneratorRun run(yaml, arguments.empty() ? std::vector<std::string>{"config.yaml"} : arguments);
        const std::vector<std::string> lines = linesOf(run.result().err);
        EXPECT_EQ(run.result().exitCode, 1) << run.result().err;
        EXPECT_THAT(lines, Contains(AllOf(StartsWith(line), HasSubstr(quoted)))) << run.result().err;
        EXPECT_THAT(lines, Each(Not(AnyOf(StartsWith("error: y"), HasSubstr("\x1b"))))) << run.result().err;
    }
}

// Each configuration must be refused with its complaint, and the run must leave no file at all,
// not even one that it could have finished before it met the error.
TEST(GeneratorMain, RefusesBadConfigurationsBeforeItWritesAnything) {
    // 0x100000000 times itself is 2^64, one more than the largest number of 64 bits, so a plain
    // 64-bit product of the two would come out as 0. The name CLK is taken by the clock clk, as
    // VHDL ignores case. The texts with \0 are raw strings, so that YAML and not C++ reads the
    // escape; a real null character would end the text of a const char*.
    const std::pair<const char*, const char*> cases[] = {
        {"a: [", "line 1"},
        {"note: 'stray\ninstance: {/: {connection_addr_width: 9}}\n", "a closing quote is missing"},
        {"[vhdl]", "config.yaml is not a yaml map"},
        {"vhdl: [1]", "'vhdl' (line 1) must be a map"},
        {"doc: 5", "'doc' (line 1) must be a map"},
        {"clocks: 100 MHz", "'clocks' (line 1) must be a map"},
        {"clocks: {clk: [4 ns]}", "'clocks/clk' (line 1) must be a map"},
        {"target_technology: intel", "'target_technology' (line 1) must be a map"},
        {"instance: [/]", "'instance' (line 1) must be a map"},
        {"instance: {connection_addr_width: 9}", "'instance/connection_addr_width' (line 1) must be a map"},
        {"instance: {/: {frame_stream: [8]}}", "frame_stream' (line 1) must be a map"},
        {"waveforms: {disable: maybe}", "'waveforms/disable'"},
        {"doc: {path: $(NO_SUCH_VARIABLE)}", "'NO_SUCH_VARIABLE' not found"},
        {"fuzzing_test: {num_batches: -1}", "num_batches"},
        {"fuzzing_test: {num_cycles_per_batch: 0}", "num_cycles_per_batch"},
        {"fuzzing_test: {num_batches: 0x100000000, num_cycles_per_batch: 0x100000000}", "num_cycles_per_batch"},
        {"vhdl: {library: ../core}", "library '../core'"},
        {"vhdl: {library: Entity}", "library 'Entity'"},
        {"clocks: {'a b': 4 ns}", "clock name 'a b'"},
        {"clocks: {clk: {reset_name: rst_}}", "reset_name 'rst_'"},
        {"clocks:\n  clk:\n    reset_name: rst_",
         "'rst_' is not a VHDL basic identifier, or is reserved or too long (line 3)"},
        {"clocks: {clk: {reset_name: CLK}}", "'CLK' is taken"},
        {"clocks: {in_ready: 4 ns}", "'in_ready' is taken"},
        {"clocks: {clk: 4 parsec}", "'parsec'"},
        {"clocks: {clk: fast}", "in 'fast'"},
        {"clocks: {clk: 0.0001 ns}", "'0.0001 ns' is 0"},
        {R"(doc: {path: "doc\0/x"})", "'doc/path' (line 1) must be a text, but is 'doc' followed by a null character"},
        {R"(clocks: {"clk\0": 4 ns})", "'clk' followed by a null character"},
        {"clocks: {clk: {reset_type: none, initialize_registers: false}}", "undefined state upon power-on"},
        {"target_technology: {vendor: acme}", "Unknown target technology vendor: acme"},
        {"instance: {/: {sequence_number_width: 0}}", "sequence_number_width"},
        {"instance: {/: {connection_addr_width: 64}}", "connection_addr_width"},
        {"instance: {/: {virtual_window_width: 11}}", "virtual window width must hold physical window size"},
        {"instance: {/: {frame_stream: {dataBitsPerSymbol: 4}}}", "dataBitsPerSymbol"},
        {"instance: {AntiReplay0: {pipelining: heavy}}", "unknown value 'heavy'"},
        {"instance: {AntiReplay0: {memory_word_width: 96}}", "memory_word_width"},
        {"instance: {SecondLookupStage0/scl_memory0: {readLatency: 0, type: medium}}",
         "SecondLookupStage0/scl_memory0 is 0, and 1 is needed"},
        {"instance: {SecondLookupStage0/scl_memory0: {type: large}}", "SecondLookupStage0/scl_memory0"},
        {"instance: {SecondLookupStage0/scl_memory0: {type: external}}", "may lack a readLatency"},
        {"{target_technology: {vendor: xilinx}, instance: {/: {connection_addr_width: 16}}}",
         "SecondLookupStage0/scl_memory0 need more than 65536 blocks of RAM64"},
        {"instance: {active0/scl_memory0: {type: external, readLatency: 1}}",
         "AntiReplay0/active0/scl_memory0 needs one"},
        {"target_technology: {vendor: intel, custom_composition: {}}", "active0/scl_memory0"},
    };
    for (const auto& [yaml, complaint] : cases) {
        const GeneratorRun run(yaml);
        EXPECT_TRUE(run.failedWith(complaint)) << yaml;
        EXPECT_THAT(run.writtenFiles(), IsEmpty()) << yaml;
    }
}

// Names are tried at 111 characters, the longest accepted, at 112 and at 100,000. The limit leaves
// room for what is put around a name: "TB_" (3) and "_demonstration" (14) with 111 make 128, the
// bound that the error states.
TEST(GeneratorMain, TakesLongNamesAndRefusesEndlessOnes) {
    const auto externalMemory = [](size_t length) {
        return "vhdl: {path: core.vhd}\ninstance: {SecondLookupStage0/scl_memory0: {type: external, readLatency: 1, "
               "prefix: " +
               std::string(length, 'x') + "}}";
    };
    EXPECT_TRUE(GeneratorRun(externalMemory(111)).succeeded());
    EXPECT_TRUE(GeneratorRun(externalMemory(100'000)).failedWith("too long"));
    // YAML limits an implicit key to 1024 characters; the "? " makes this one explicit, so that
    // the name reaches the generator's own check.
    EXPECT_TRUE(GeneratorRun("clocks: {? " + std::string(100'000, 'x') + " : 4 ns}").failedWith("too long"));

    // The longest names made of them are TB_..._demonstration and the Quartus script modelsim_TB_..._demonstration.do.
    const std::string longest(111, 'n');
    // The library, the clock and the reset have 111 characters each: a letter of their own and 110
    // times 'n'. Without the different first letters the names would be equal and clash.
    const GeneratorRun longestNames("{synthesis_tool: ghdl, fuzzing_test: {num_batches: 1, num_cycles_per_batch: 8}, "
                                    "vhdl: {library: L" +
                                    longest.substr(1) + "}, clocks: {C" + longest.substr(1) + ": {reset_name: R" +
                                    longest.substr(1) + "}}}");
    ASSERT_TRUE(longestNames.succeeded());
    EXPECT_TRUE(longestNames.passesGhdl());
    EXPECT_TRUE(
        GeneratorRun("{synthesis_tool: intel_quartus, vhdl: {library: L" + longest.substr(1) + "}}").succeeded());

    const std::string tooLong(112, 'x');
    const std::tuple<std::string, const char*, int> cases[] = {
        {"vhdl: {library: " + tooLong + "}", "vhdl/library", 1},
        {"doc: {disable: true}\nclocks:\n  " + tooLong + ":\n    period: 4 ns", "clock name", 3},
        {"clocks: {clk: {reset_name: " + tooLong + "}}", "clocks/clk/reset_name", 1},
        {"instance:\n  SecondLookupStage0/scl_memory0:\n    prefix: " + tooLong,
         "instance/SecondLookupStage0/scl_memory0/prefix", 3},
    };
    for (const auto& [yaml, setting, line] : cases) {
        const GeneratorRun run(yaml);
        EXPECT_TRUE(run.failedWith(std::string(setting) + " '" + std::string(32, 'x') +
                                   "...' is too long: 112 characters, and at most 111"))
            << yaml;
        EXPECT_TRUE(run.failedWith("stay within 128 (line " + std::to_string(line) + ")")) << yaml;
        EXPECT_THAT(run.writtenFiles(), IsEmpty()) << yaml;
    }
}

// A name that is taken stops the run, since the export would otherwise have to alter it, and the
// user would not find the name asked for.
TEST(GeneratorMain, RefusesANameThatTheExportWouldChange) {
    const std::pair<const char*, const char*> cases[] = {
        {"vhdl: {library: interface_package}", "'interface_package' is taken"},
        {"clocks: {active: 4 ns}", "'active' is taken"},
        {"clocks: {clk: {reset_name: Merge}}", "'Merge' is taken"},
    };
    for (const auto& [yaml, complaint] : cases)
        EXPECT_TRUE(GeneratorRun(yaml).failedWith(complaint)) << yaml;
}

// Output fails here in three ways: a tool name in the wrong case, as "ghdl" is the one accepted;
// two outputs with one path; and a file that cannot be written.
TEST(GeneratorMain, FailsOnAnUnknownToolAndOnOutputThatCannotBeWritten) {
    EXPECT_TRUE(GeneratorRun("synthesis_tool: GHDL").failedWith("Invalid synthesis tool: GHDL"));
    // The first pair differs as text but names one path once "./" is dropped. The other two give
    // the path of a file that the run writes beside the core.
    for (const char* yaml : {"vhdl: {path: out/core.vhd, instantiation_template_vhdl: ./out/core.vhd}",
                             "vhdl: {path: TB_DavuRaviraVevo_fuzzing.vhd}", "vhdl: {path: files.txt}"})
        EXPECT_TRUE(GeneratorRun(yaml).failedWith("are the same file")) << yaml;

    // Each file is a link to /dev/full, which can be opened but refuses what is written for lack
    // of space, as a full disk does. The four cover different outputs: a waveform, test vectors, a
    // testbench and a page of the documentation. The error must name the file.
    for (const char* file : {"waveforms/PacketIFCoreFuzzing.vcd", "vhdl/TB_DavuRaviraVevo_fuzzing.testvectors",
                             "vhdl/TB_DavuRaviraVevo_demonstration.vhd", "doc/clks.html"}) {
        const TempDir work;
        utils::writeFile(work / "config.yaml", "fuzzing_test: {num_cycles_per_batch: 4}");
        create_directories((work / file).parent_path());
        std::filesystem::create_symlink("/dev/full", work / file);
        const CommandResult result = runCommand({generatorProgram(), "config.yaml"}, work.path());
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_THAT(result.err, AllOf(HasSubstr("error: "), HasSubstr(file)));
    }
}

} // namespace
} // namespace tsvl::test
