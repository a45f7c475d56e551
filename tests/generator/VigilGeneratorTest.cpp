/*
 * Generates cores from many configurations and checks them by simulating the VHDL in GHDL and by
 * reading the files that were written. Most tests start the built program through GeneratorRun,
 * which gives each run a temporary directory of its own. The tests that need another interface
 * kind or a deliberate fault call generate() instead, which works in the current directory and so
 * needs a TempWorkingDir before it. Several tests break something on purpose, to show that the
 * checks can fail as well as pass.
 */
#include "generator/VigilGenerator.h"

#include "generator/support/GeneratorRun.h"
#include "tsvl/export/support/GhdlReplay.h"
#include "tsvl/files/OutputFile.h"
#include "tsvl/files/OutputSet.h"
#include "tsvl/frontend/GraphTools.h"
#include "tsvl/frontend/Operators.h"
#include "tsvl/frontend/tech/TargetTechnology.h"
#include "tsvl/hlim/coreNodes/Node_Pin.h"

#include <gmock/gmock.h>

namespace tsvl::test {
namespace {

using namespace testing;

// One row of the GHDL test. The name becomes the suffix of the test's name, so it has to be unique
// and made of letters, digits and underscores. The YAML is appended to a line that sets
// synthesis_tool, so it must consist of further top-level keys.
struct Configuration {
    const char* name;
    const char* yaml;
    // The directory in which ghdl.sh is run. It has to follow any testbench_path in the YAML, as
    // the row "SingleFile" does with "benches".
    const char* testbenchPath = "vhdl";
};

constexpr Configuration CONFIGURATIONS[] = {
    {"Default", ""},
    {"AsynchronousLowReset", "clocks: {clk: {reset_name: rst_n, reset_type: asynchronous, reset_active: low}}"},
    {"FallingEdge", "clocks: {clk: {clock_edge: falling}}"},
    {"NoReset", "clocks: {clk: {reset_type: none}}"},
    {"NoPowerOnValues", "clocks: {clk: {initialize_registers: false}}"},
    {"OddFrequency", "clocks: {clk: 322.265 MHz}"},
    {"ExternalMemory", "instance: {SecondLookupStage0/scl_memory0: {type: external, readLatency: 2}}"},
    {"SingleFile", "vhdl: {path: out/core.vhd, testbench_path: benches, library: Guard}", "benches"},
    {"FieldsWithoutBits", "instance: {/: {connection_addr_width: 0, virtual_window_width: 0, frame_stream: "
                          "{data_width: 8, maxChannel: 1}}}"},
    {"ManyConnectionsAndAllPacketFields", R"(
instance:
  /: {connection_addr_width: 6, virtual_window_width: 64,
      frame_stream: {data_width: 128, maxChannel: 4, error_width: 2, userdata_width: 5}}
  AntiReplay0: {pipelining: minimum})"},
};

class GeneratedCore : public TestWithParam<Configuration> {};

// Success of the generator is asserted first, because without it there may be no ghdl.sh to run.
TEST_P(GeneratedCore, PassesItsTestbenchesUnderGhdl) {
    // The line break ends the first key, so that the row's own keys start in the first column. An
    // empty row leaves synthesis_tool as the sole setting.
    const GeneratorRun run(std::string("synthesis_tool: ghdl\n") + GetParam().yaml);
    ASSERT_TRUE(run.succeeded());
    EXPECT_TRUE(run.passesGhdl(GetParam().testbenchPath));
}

// The prefix is left empty, so a test is named by its row alone, as in ".../FallingEdge".
INSTANTIATE_TEST_SUITE_P(, GeneratedCore, ValuesIn(CONFIGURATIONS), [](const auto& info) { return info.param.name; });

TEST(VigilGenerator, WritesTestbenchesThatCatchAFaultInTheVhdl) {
    // Fixes the file that is tampered with below. Its directory is the one passesGhdl() uses when
    // given no argument.
    const GeneratorRun run("synthesis_tool: ghdl\nvhdl: {path: vhdl/core.vhd}");
    ASSERT_TRUE(run.succeeded());
    // A core that takes an activation for a deactivation. The fuzzing activates both of its connections before
    // anything else, so whatever its batches draw, the first update of either is answered wrongly; a fault that only
    // some draws reach (a wrong code for a replay, say) would slip through one run in several hundred.
    GhdlReplay::tamper(run / "vhdl/core.vhd",
                       "eq_OpActivate_bit_0 <= (0 => bool2stdlogic(in_m_cmd_opcode = C_OPACTIVATE))",
                       "eq_OpActivate_bit_0 <= (0 => bool2stdlogic(in_m_cmd_opcode = C_OPDEACTIVATE))");
    // Kept in a variable because both the verdict and its message are needed. A failure alone
    // proves little, since VHDL that does not even compile fails too. The text "(assertion " in
    // GHDL's output shows that the simulation ran and a check in it objected.
    const AssertionResult replay = run.passesGhdl();
    EXPECT_FALSE(replay);
    EXPECT_THAT(replay.message(), HasSubstr("(assertion "));
}

class HandWrittenBench : public TestWithParam<const char*> {};

TEST_P(HandWrittenBench, SeesOneCommandAClockAndNoActiveConnectionAfterASecondReset) {
    // With the path "core.vhd" the core lies directly in the run's directory, where the GHDL
    // commands below look for it. The fuzzing is off, as a hand-written bench drives this core.
    const GeneratorRun run(std::string("vhdl: {path: core.vhd}\nfuzzing_test: {num_batches: 0}\n") + GetParam());
    ASSERT_TRUE(run.succeeded());
    // Runs one GHDL command in the run's directory and returns what it printed. The argument after
    // the script of "sh -c" becomes $0, so the script can name the bench as "$0" whatever
    // characters its path contains.
    const auto ghdl = [&](const std::string& arguments) {
        return runCommand({"sh", "-c", "ghdl " + arguments, projectFile("tests/generator/TB_reset_and_rate.vhd")},
                          run.path())
            .output();
    };
    // Analysis and elaboration need the same standard and library name, or the second step would
    // not find the units of the first.
    const std::string options = "--std=08 -frelaxed --work=DavuRaviraVevo ";
    // The lambda passes on the text and not the exit code, so a failed analysis is recognised by
    // the word "error".
    ASSERT_THAT(ghdl("-a " + options + "core.vhd \"$0\""), Not(HasSubstr("error")));

    const std::string bench = "--elab-run " + options + "TB_reset_and_rate --ieee-asserts=disable";
    EXPECT_THAT(ghdl(bench), HasSubstr("all checks passed"));
    // The counter-check: the same bench with its generic set to 4 has to report a wrong result. A
    // bench that passes whatever the core does would be caught here.
    EXPECT_THAT(ghdl(bench + " -gSECOND_RESET_CYCLES=4"), HasSubstr("wrong result"));
}

// The second set moves the core away from its defaults where a reset matters: registers without
// initial values, an asynchronous reset and a memory with a read latency of 2.
INSTANTIATE_TEST_SUITE_P(, HandWrittenBench,
                         Values("instance: {/: {connection_addr_width: 4}}",
                                R"(
clocks: {clock: {initialize_registers: false, reset_type: asynchronous}}
instance: {/: {connection_addr_width: 4}, AntiReplay0/*/scl_memory0: {readLatency: 2}})"));

TEST(VigilGenerator, WritesWhatTheSettingsAskFor) {
    const GeneratorRun example(readFile(projectFile("examples/default.yaml")));
    ASSERT_TRUE(example.succeeded());
    EXPECT_THAT(example.writtenFiles(),
                IsSupersetOf({"vhdl/DavuRaviraVevo.vhd", "vhdl/DavuRaviraVevo_inst.vhd", "vhdl/files.txt",
                              "vhdl/TB_DavuRaviraVevo_demonstration.vhd", "vhdl/TB_DavuRaviraVevo_fuzzing.testvectors",
                              "waveforms/PacketIFCoreDemonstration.vcd", "waveforms/PacketIFCoreFuzzing.vcd",
                              "doc/index.html"}));

    // The example claims to spell out the defaults, which empty sections take.
    const GeneratorRun empty("vhdl:\ndoc: {}\nclocks:\ntarget_technology:\ninstance: {/: }");
    // Asserted before the loop, so that each file read below exists in both runs. Waveforms and
    // test vectors are compared by name alone, because the values drawn by the fuzzing differ
    // between runs.
    ASSERT_EQ(empty.writtenFiles(), example.writtenFiles());
    for (const std::string& file : empty.writtenFiles())
        if (!file.ends_with(".vcd") && !file.ends_with(".testvectors")) {
            // Compares with == inside EXPECT_TRUE, so that a difference prints the file's name and
            // not two whole files.
            EXPECT_TRUE(empty.read(file) == example.read(file)) << file;
        }

    // "nO" checks that a switch is read whatever its case: no instantiation template may appear in
    // the list below. With zero batches there is neither a fuzzing testbench nor a fuzzing
    // waveform.
    const GeneratorRun sparse(R"(
vhdl: {path: out/core.vhd, library: X, instantiation_template_vhdl: nO}
doc: {disable: true}
waveforms: {path: out/vcd}
fuzzing_test: {num_batches: 0})");
    // ElementsAre allows no further file. The order is that of writtenFiles(), which sorts by
    // character code, so "out/TB_X" comes before "out/core".
    EXPECT_THAT(sparse.writtenFiles(), ElementsAre("out/TB_X_demonstration.vhd", "out/core.vhd", "out/files.txt",
                                                   "out/vcd/PacketIFCoreDemonstration.vcd"));
    EXPECT_EQ(sparse.result().output(), "");
}

TEST(VigilGenerator, PutsTheCoresParametersAndCodesIntoTheInterfacePackage) {
    const GeneratorRun run(R"(
clocks: {clk: {reset_type: none}}
instance:
  /: {connection_addr_width: 3, sequence_number_width: 32, virtual_window_width: 17, frame_stream: {data_width: 128}}
  AntiReplay0: {window_addr_width: 8, memory_word_width: 16})");
    ASSERT_TRUE(run.succeeded());
    const std::string package = run.read("vhdl/interface_package.vhd");
    // The expected values fit the settings above: 240 is 2^8 - 16, from the window address width
    // of 8 and the word width of 16, and the 16 bytes of a 128-bit beat need 4 bits to count the
    // empty ones.
    const std::pair<std::string, const char*> constants[] = {
        {"SECOND_WORD_WIDTH", "16"},     {"CONNECTION_ADDR_WIDTH", "3"},  {"VIRTUAL_WINDOW_WIDTH", "17"},
        {"SEQUENCE_NUMBER_WIDTH", "32"}, {"PHYSICAL_WINDOW_SIZE", "240"}, {"PACKET_DATA_WIDTH", "128"},
        {"PACKET_EMPTY_WIDTH", "4"},     {"OpSetWindowSize", "\"011\""},  {"PassInVirtualWindow", "\"101\""}};
    // Between the name and ":=" the pattern accepts any type but no further colon, so the value
    // must belong to this constant and not to a later one. The semicolon keeps "3" from matching
    // the start of "32".
    for (const auto& [name, value] : constants)
        EXPECT_THAT(package, ContainsRegex(name + " ?:[^:]*:= " + value + ';'));
    // A core configured without a reset has no use for a minimum reset length.
    EXPECT_THAT(package, Not(HasSubstr("MINIMUM_RESET_CYCLES")));
}

/// Inverts the input of the node behind one output pin, as a wrong mapping might.
class FaultyTechnology : public DefaultTargetTechnology {
public:
    // Adds the pattern to those that the default technology brings along, so the rest of the
    // mapping stays as usual.
    explicit FaultyTechnology(std::string pinName) {
        m_techMapping.addPattern(std::make_unique<Inverter>(std::move(pinName)));
    }

private:
    struct Inverter : hlim::TechnologyMappingPattern {
        explicit Inverter(std::string pinName) : pinName(std::move(pinName)) {}

        // Searches the nodes of the given group for a pin of this name. A name that no pin bears,
        // such as the "none" of the tests, leaves the circuit as it is, which makes the same class
        // usable for the sound runs.
        bool attemptApply(hlim::Circuit&, hlim::NodeGroup* group) const override {
            const auto pin = std::ranges::find_if(group->getNodes(), [&](const hlim::BaseNode* node) {
                return node->is<hlim::Node_Pin>() && node->getName() == pinName;
            });
            if (pin != group->getNodes().end()) {
                // Starts from the node that drives the pin, past any mere signal nodes, and hooks
                // into that node's input. The assignment below is what changes the circuit,
                // although the variable is not read again.
                BVec value = hookBVecBefore((*pin)->getNonSignalDriver(0).node);
                value = ~value;
            }
            return false;
        }

        std::string pinName;
    };
};

/// A run inside this process, which can be given what no configuration selects.
CommandResult generate(InterfaceKind kind, const std::string& invertedPin) {
    // Written to the current directory, where the outputs go as well. Two calls in the same
    // TempWorkingDir therefore work on the same files, which the tests of faulty cores rely on.
    utils::writeFile("config.yaml", "synthesis_tool: ghdl");
    return runInProcess("config.yaml", [&](const utils::YamlConfigTree& config, utils::OutputSet& outputs) {
        VigilGenerator generator(config, outputs, kind);
        // Set after the generator is constructed and before run(), so that run() works with this
        // technology.
        DesignScope::get()->setTargetTechnology(std::make_unique<FaultyTechnology>(invertedPin));
        generator.run();
        return 0;
    });
}

TEST(VigilGenerator, GivesTheFrameTheDefaultsOfItsFuzzing) {
    // Opens the settings that the generator keeps for its subclasses. No core is generated here:
    // constructing the generator is enough to read them.
    struct Probe : VigilGenerator {
        using VigilGenerator::VigilGenerator;
        [[nodiscard]] const FuzzingTestSettings& fuzzing() const { return m_settings.fuzzingTest; }
    };
    const TempWorkingDir work;
    // The YAML, then the expected batches, cycles per batch and progress flag. The first row holds
    // the defaults 2, 128 and false; each later row shows that setting some keys leaves the others
    // at these values.
    const std::tuple<const char*, uint64_t, uint64_t, bool> cases[] = {
        {"{}", 2, 128, false},
        {"fuzzing_test: {num_batches: 0, report_progress: true}", 0, 128, true},
        {"fuzzing_test: {num_cycles_per_batch: 7}", 2, 7, false},
    };
    for (const auto& [yaml, numBatches, numCyclesPerBatch, reportProgress] : cases) {
        utils::OutputSet outputs("vigil-gen");
        // Copies the settings, because the Probe and the configuration tree are temporaries that
        // are gone after this statement.
        const FuzzingTestSettings read = Probe(utils::YamlConfigTree::fromText(yaml), outputs).fuzzing();
        EXPECT_EQ(read.numBatches, numBatches) << yaml;
        EXPECT_EQ(read.numCyclesPerBatch, numCyclesPerBatch) << yaml;
        EXPECT_EQ(read.reportProgress, reportProgress) << yaml;
    }
}

TEST(VigilGenerator, LeavesOnlyTheWaveformsOfAFaultyCoreAndFails) {
    // The output pin to invert, and the line that each failing check then writes to the error
    // stream.
    const std::pair<const char*, std::string> faults[] = {
        {"out_result_data", "failed: value == outCode\n"},
        {"out_frame_data", "failed: expected == data\n"},
    };
    for (const auto& [pin, line] : faults) {
        const TempWorkingDir work;
        // A sound run first fills the directory, so that the faulty run has earlier results it
        // could wrongly replace.
        ASSERT_EQ(generate(InterfaceKind::PACKET_IF, "none").exitCode, 0);
        const Fingerprint earlier = fingerprint(work.path());
        const CommandResult result = generate(InterfaceKind::PACKET_IF, pin);
        size_t numLines = 0;
        // Counts the failure lines, to compare them with the number in the program's own summary.
        for (size_t at = result.err.find(line); at != std::string::npos; at = result.err.find(line, at + 1))
            ++numLines;
        EXPECT_EQ(result.exitCode, 1) << pin;
        // The last failure line must stand directly before the summary, and the number must equal
        // the count. With three such lines the text has to end in "error: 3 checks failed", so a
        // failure of another kind would show as a mismatch.
        EXPECT_THAT(result.err, HasSubstr(line + "error: " + std::to_string(numLines) + " checks failed"));
        // They show why; nothing else of a core that is wrong is left, least of all a testbench that passes.
        EXPECT_THAT(differences(earlier, fingerprint(work.path())),
                    ElementsAre("waveforms/PacketIFCoreDemonstration.vcd: changed",
                                "waveforms/PacketIFCoreFuzzing.vcd: changed"))
            << pin;
        // The VHDL still in place is that of the sound run, so it has to pass. The output is
        // searched as well, since GHDL can exit with 0 after an assertion of severity error.
        const CommandResult ghdl = runCommand({"sh", "ghdl.sh"}, "vhdl");
        EXPECT_TRUE(ghdl.exitCode == 0 && ghdl.output().find("error)") == std::string::npos) << ghdl.output();
    }
}

TEST(VigilGenerator, NamesAFaultyCoreAlsoWhenItsWaveformsCannotBePutInPlace) {
    const TempWorkingDir work;
    ASSERT_EQ(generate(InterfaceKind::PACKET_IF, "none").exitCode, 0);
    const Fingerprint earlier = fingerprint(work.path());
    // An immutable file cannot be replaced even by root, which file permissions would not ensure.
    // Setting the flag takes privileges and a file system that supports it, hence the skip below.
    const std::string frozen = "waveforms/PacketIFCoreFuzzing.vcd";
    if (runCommand({"chattr", "+i", frozen}, work.path()).exitCode != 0)
        GTEST_SKIP() << "this test needs to make a file immutable, which this user or file system cannot";
    // The flag is removed right after this run and before any check, since the temporary directory
    // could not be deleted with it.
    const CommandResult result = generate(InterfaceKind::PACKET_IF, "out_result_data");
    (void)runCommand({"chattr", "-i", frozen}, work.path());
    EXPECT_EQ(result.exitCode, 1);
    // Both problems must be reported, the failed checks first, so that the trouble with the files
    // does not hide that the core is wrong.
    EXPECT_THAT(result.err, ContainsRegex("error: [0-9]+ checks failed in simulation: the generated core must not be "
                                          "used\nwaveforms/path 'waveforms/' \\(its file '[^']*PacketIFCoreFuzzing"
                                          ".vcd'\\) cannot be put in place: '[^']*': Operation not permitted\n"));
    // Both waveforms or none.
    EXPECT_THAT(differences(earlier, fingerprint(work.path())), IsEmpty());
}

TEST(VigilGenerator, BuildsTheCommandOnlyCore) {
    const TempWorkingDir work;
    const CommandResult result = generate(InterfaceKind::COMMAND_ONLY, "none");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The commands and result codes have to be documented, while the section on packets must be
    // absent.
    EXPECT_THAT(readFile("doc/overview.html"),
                AllOf(HasSubstr("cmd_opcode"), HasSubstr("out_code"), Not(HasSubstr("sec:packet_io"))));
    const CommandResult ghdl = runCommand({"sh", "ghdl.sh"}, "vhdl");
    EXPECT_EQ(ghdl.exitCode, 0) << ghdl.output();
}

} // namespace
} // namespace tsvl::test
