/*
 * Gives the generator misspelt, repeated, overridden or misplaced settings and compares the
 * warnings it prints with an exact list, in order. Cases that must succeed mostly go through
 * expectWarnings, while failing runs also have their error checked, since the warnings must come
 * out either way. The failing runs stop at different points, because what can be called unread
 * depends on how far the run came. Expected line numbers count from the top of the whole text, so
 * the settings put before a case decide where its own lines start.
 */
#include "generator/support/GeneratorRun.h"
#include "tsvl/files/OutputFile.h"

#include <gmock/gmock.h>

#include <span>

namespace tsvl::test {
namespace {

using namespace testing;

// Builds the most frequent warning of these tests; the other kinds are spelt out in their cases.
// The path must be written as the program prints it, with a key / in quotes and invisible
// characters as escapes. The result has no line end, so it equals an entry of warningsOf, and the
// terminal test adds the line ends itself.
std::string unread(const std::string& path, int line) {
    return "Warning: config value '" + path + "' (line " + std::to_string(line) +
           ") is read by nothing: check its spelling and its place";
}

/// Settings, and the warnings of a run of them.
using Case = std::pair<const char*, std::vector<std::string>>;

/// Each case's settings after `outputs` make a run that succeeds with just these warnings.
void expectWarnings(std::string_view outputs, std::span<const Case> cases) {
    for (const auto& [yaml, warnings] : cases) {
        const GeneratorRun run(std::string(outputs) + yaml);
        EXPECT_TRUE(run.succeeded()) << yaml;
        // Comparing the whole list also catches a warning too many, a repeated one or a changed
        // order. An empty list demands that there is no warning.
        EXPECT_EQ(warningsOf(run.result()), warnings) << yaml;
    }
}

// An unread key is named without what lies below it: 'AntiReplayy*' matches no instance, so the
// pattern is named and its window_addr_width is not. Of two equal keys inside a section the first
// counts, but two target_technology maps are read as one in which the later value wins. Columns
// are given when both keys share a line: "clocks: {" has 9 characters, so the first clk is at
// column 10, and the 22 characters from there to the next clk put that one at 32.
TEST(ConfigWarnings, NameEachSettingThatIsNotUsedAsWritten) {
    const Case cases[] = {
        {"", {}},
        {"instance:\n  AntiReplay0:\n    virtual_window_widht: 8\n",
         {unread("instance/AntiReplay0/virtual_window_widht", 7)}},
        {"instance:\n  SecondLookupStage0/scl_memory0: {type: medium, readLatancy: 2}\n",
         {unread("instance/SecondLookupStage0/scl_memory0/readLatancy", 6)}},
        {"instance:\n  'AntiReplayy*': {window_addr_width: 10}\n", {unread("instance/AntiReplayy*", 6)}},
        {"fuzing_test: {num_batches: 1}\n", {unread("fuzing_test", 5)}},
        {"defaults: &defaults {window_addr_width: 10}\ninstance:\n  AntiReplay0:\n    <<: *defaults\n",
         {unread("defaults", 5), "Warning: config value 'instance/AntiReplay0/<<' (line 8) is a merge key, which is "
                                 "not expanded: write out the settings it refers to"}},
        {"---\nsynthesis_tool: ghdl\n",
         {"Warning: the document at line 5 is ignored: only the first document of a file is read"}},
        {"instance:\n  AntiReplay0:\n    window_addr_width: 9\n    window_addr_width: 11\n",
         {"Warning: config value 'instance/AntiReplay0/window_addr_width' is given twice, at lines 7 and 8: only the "
          "one at line 7 is used"}},
        {"target_technology:\n  vendor: intel\ntarget_technology:\n  vendor: xilinx\n",
         {"Warning: config value 'target_technology' is given twice, at lines 5 and 7: both are read, as one map in "
          "which the later value wins: 'target_technology/vendor' at line 8 is used, not the one at line 6"}},
        {"synthesis_tool: none\nsynthesis_tool: none\nclocks: {clk: {period: 10 ns}, clk: {period: 20 ns, "
         "reset_name: rst2}}\n",
         {"Warning: config value 'synthesis_tool' is given twice, at lines 5 and 6: only the one at line 5 is used",
          "Warning: config value 'clocks/clk' is given twice, at lines 7 (column 10) and 7 (column 32): only the one "
          "at line 7 (column 10) is used"}},
        {"instance:\n  SecondLookupStage0/scl_memory0: &m {type: medium}\n  stage9/scl_memory0: *m\n"
         "  /: {connection_addr_widht: 2}\n",
         {unread("instance/stage9/scl_memory0", 7), unread("instance/\"/\"/connection_addr_widht", 8)}},
        {"\"fuzzing_test\\u200b\": {num_batches: 1}\n\"\\ufeffsynthesis_tool\": ghdl\n",
         {unread("fuzzing_test\\u200b", 5), unread("\\ufeffsynthesis_tool", 6)}},
    };
    expectWarnings(NO_OUTPUTS, cases);
}

TEST(ConfigWarnings, NameAnAliasOrARepeatedMapAsTheFileHasThem) {
    // Without the settings of the outputs, which would be given twice.
    constexpr std::string_view OTHER_OUTPUTS = "doc: {disable: true}\n"
                                               "waveforms: {disable: true}\n"
                                               "fuzzing_test: {num_batches: 0}\n";
    const Case cases[] = {
        {"vhdl: &v {disable: true, library: A}\nvdhl: *v\n", {unread("vdhl", 5)}},
        {"vhdl:\n  disable: true\n  &k library: A\n  *k : B\n",
         {"Warning: config value 'vhdl/library' is given twice, at lines 6 and 7: only the one at line 6 is used"}},
        {"vhdl: {disable: true, library: A}\nvhdl: {library: B}\n",
         {"Warning: config value 'vhdl' is given twice, at lines 4 and 5: both are read, as one map in which the later "
          "value wins: 'vhdl/library' at line 5 is used, not the one at line 4"}},
    };
    expectWarnings(OTHER_OUTPUTS, cases);
}

// The custom compositions show how the point of failure matters. With vendor xilinx, M20K is named
// in the second case, where the target technology has been read, but not in the third, where
// "reset_active: lw" ends the run at the clocks before that. M21K is named even then.
TEST(ConfigWarnings, AreGivenAlsoWhenTheRunFailsButNotForWhatALaterReaderMayRead) {
    constexpr std::string_view MISSPELT = "vhdl: {disable: true, pth: x}\n"
                                          "doc: {disable: true}\n"
                                          "waveforms: {disable: true}\n"
                                          "fuzzing_test: {num_batches: 0}\n"
                                          "fuzing_test: {num_batches: 1}\n";
    const struct {
        std::string yaml;
        // Ordered by line, although the sections are read in another order.
        std::vector<std::string> warnings;
        // A part of the error, in some cases just the name of the key that fails.
        std::string error;
    } cases[] = {
        {"instance: {SecondLookupStage0/scl_memory0: {type: EXTERNAL, readLatancy: 2}}\n",
         {unread("vhdl/pth", 1), unread("fuzing_test", 5),
          unread("instance/SecondLookupStage0/scl_memory0/readLatancy", 6)},
         "An EXTERNAL memory needs a \"readLatency\" of 1 or more"},
        {"instance: {AntiReplay0: {window_addr_width: 9, window_addr_widht: 9}}\n"
         "target_technology: {vendor: xilinx, custom_composition: {M20K: true}}\nsynthesis_tol: ghdl\n",
         {unread("vhdl/pth", 1), unread("fuzing_test", 5), unread("instance/AntiReplay0/window_addr_widht", 6),
          unread("target_technology/custom_composition/M20K", 7), unread("synthesis_tol", 8)},
         "No suitable memory configuration"},
        // The clocks are read before the target technology and the instances, whose readers tell what they read.
        // A feature of another vendor's custom composition is only known as unread once the section is read.
        {"instance: {AntiReplay0: {window_addr_widht: 9}}\n"
         "target_technology: {vendor: xilinx, custom_composition: {M20K: true, M21K: true}}\nsynthesis_tol: ghdl\n"
         "clocks: {clk: {period: 10 ns, reset_active: lw}}\n",
         {unread("vhdl/pth", 1), unread("fuzing_test", 5), unread("instance/AntiReplay0/window_addr_widht", 6),
          unread("target_technology/custom_composition/M21K", 7), unread("synthesis_tol", 8)},
         "reset_active"},
        // A mandatory key that is misspelt.
        {"target_technology: {vendr: xilinx, device: XC7Z007S-L1CLG225I}\n",
         {unread("vhdl/pth", 1), unread("fuzing_test", 5), unread("target_technology/vendr", 6)},
         "non optional config value not found: target_technology/vendor"},
        // A misspelt key beside the one that fails, and beside the setting that fails.
        {"instance: {/: {frame_stream: {data_widht: 8, dataBitsPerSymbol: 0}}}\n",
         {unread("vhdl/pth", 1), unread("fuzing_test", 5), unread("instance/\"/\"/frame_stream/data_widht", 6)},
         "dataBitsPerSymbol"},
        {"instance:\n  /: {frame_stream: {data_widht: 8, dataBitsPerSymbol: 8}, connection_addr_width: 64}\n",
         {unread("vhdl/pth", 1), unread("fuzing_test", 5), unread("instance/\"/\"/frame_stream/data_widht", 7)},
         "connection_addr_width"},
    };
    for (const auto& [yaml, warnings, error] : cases) {
        const GeneratorRun run(std::string(MISSPELT) + yaml);
        EXPECT_TRUE(run.failedWith(error)) << yaml;
        EXPECT_EQ(warningsOf(run.result()), warnings) << yaml;
    }

    // Once the core is built, its warnings are printed, and a later error does not print them again.
    const GeneratorRun late("vhdl: {pth: x}\ndoc: {disable: true}\nwaveforms: {disable: true}\n"
                            "fuzzing_test: {num_batches: 0}\nfuzing_test: {num_batches: 1}\nsynthesis_tool: GHDL\n");
    // The tool is accepted as ghdl, in lower case, so GHDL makes an error that comes late, after
    // the core.
    EXPECT_TRUE(late.failedWith("Invalid synthesis tool"));
    // Two entries, not four, show that the error did not repeat them. The extra parentheses are
    // needed because the preprocessor would otherwise split the macro's arguments at the comma
    // inside the braces.
    EXPECT_EQ(warningsOf(late.result()), (std::vector{unread("vhdl/pth", 1), unread("fuzing_test", 5)}));
}

TEST(ConfigWarnings, NameWhatNoReaderReadsInSectionsThatAFailedRunHadNotReachedYet) {
    // Each section below the failing library, with correctly spelt keys that stay unnamed, and misspelt ones.
    const std::string yaml = "vhdl: {disable: true, library: ../core}\n"
                             "synthesis_tol: ghdl\n"
                             "doc: {disable: true, dsable: true}\n"
                             "waveforms: {path: w, pth: w}\n"
                             "fuzzing_test: {num_batches: 0, num_batchs: 1}\n"
                             "clocks:\n"
                             "  clk: {period: 10 ns, perod: 5 ns, attributes: {a: {type: string, vlue: x}}}\n"
                             "  second: 4 ns\n"
                             "target_technology: {vendor: intel, devise: x, custom_composition: {M20K: true}}\n"
                             "instance:\n"
                             "  AntiReplay0: {window_addr_width: 9, window_addr_widht: 9}\n"
                             "  /: {frame_stream: {data_width: 16, data_widht: 8}, fram_stream: {}}\n"
                             "  NoSuchGroup0: {memory_block: M20K, memory_blok: M20K}\n";
    const GeneratorRun run(yaml);
    EXPECT_TRUE(run.failedWith("library '../core'"));
    // NoSuchGroup0 is not named itself, since before the instances are built nothing tells that no
    // instance matches it; only its misspelt memory_blok is. Likewise M20K stays unnamed, as do
    // names that the user chooses, such as the clock second and the attribute a, while vlue below
    // that attribute is named. The empty map fram_stream is named although it sets nothing.
    EXPECT_EQ(warningsOf(run.result()),
              (std::vector{unread("synthesis_tol", 2), unread("doc/dsable", 3), unread("waveforms/pth", 4),
                           unread("fuzzing_test/num_batchs", 5), unread("clocks/clk/perod", 7),
                           unread("clocks/clk/attributes/a/vlue", 7), unread("target_technology/devise", 9),
                           unread("instance/AntiReplay0/window_addr_widht", 11),
                           unread("instance/\"/\"/frame_stream/data_widht", 12),
                           unread("instance/\"/\"/fram_stream", 12), unread("instance/NoSuchGroup0/memory_blok", 13)}));

    // Correctly spelt, the same sections give no warning however early the run fails.
    const GeneratorRun spelt("vhdl: {disable: true, library: ../core}\nsynthesis_tool: ghdl\n"
                             "doc: {disable: true, path: d}\nwaveforms: {path: w, disable: true}\n"
                             "fuzzing_test: {num_batches: 0, num_cycles_per_batch: 8, report_progress: false}\n"
                             "clocks:\n  clk: {period: 10 ns, clock_edge: rising, reset_name: rst, reset_type: "
                             "synchronous, memory_reset_type: none, reset_active: high, initialize_registers: true, "
                             "initialize_memories: true, attributes: {a: {type: string, value: x}, b: y}}\n"
                             "target_technology: {vendor: xilinx, family: Zynq7, device: XC7Z007S-L1CLG225I, "
                             "custom_composition: {BUFG: true}}\n"
                             "instance:\n  AntiReplay0: {connection_addr_width: 1, sequence_number_width: 64, "
                             "virtual_window_width: 24, window_addr_width: 12, memory_word_width: 128, pipelining: "
                             "moderate, step_compare_bit_limit: 8, step_selector_bit_limit: 8}\n"
                             "  /: {frame_stream: {dataBitsPerSymbol: 8, emptyWithinPacket: false, errorDescriptor: "
                             "[a], firstSymbolInHighOrderBits: true, maxChannel: 0, readyLatency: 0, readyAllowance: "
                             "0, channel_width: 0, data_width: 16, error_width: 1, userdata_width: 0}}\n"
                             "  '*memory*': {type: medium, readLatency: 1, prefix: p, attributes: {c: d}, "
                             "memory_block: M20K}\n");
    EXPECT_TRUE(spelt.failedWith("library '../core'"));
    // Catches a correct key that is wrongly reported when the run fails early. A key newly added
    // to a reader is covered here only once it is also added to the text above. The element type
    // is written out because an empty list gives the compiler nothing to deduce it from.
    EXPECT_EQ(warningsOf(spelt.result()), std::vector<std::string>{});
}

TEST(ConfigWarnings, NameWhatNoReaderReadsBelowATopLevelPatternHoweverEarlyTheRunFails) {
    // A name that starts with a digit is no VHDL identifier, so the library ends the run before
    // the later sections are read.
    const std::string early = "vhdl: {disable: true, library: 1bad}\ndoc: {disable: true}\nwaveforms: {disable: true}\n"
                              "fuzzing_test: {num_batches: 0}\n";
    /// What follows a pattern, and the error that ends the run, or "" where it succeeds.
    struct End {
        std::string rest;
        // A pointer to a literal and not null, because expectEach looks at its first character to
        // tell "" from an error.
        const char* error;
    };
    const auto expectEach = [](std::span<const Case> patterns, std::span<const End> ends) {
        for (const auto& [pattern, warnings] : patterns)
            for (const auto& [rest, error] : ends) {
                const GeneratorRun run(pattern + rest);
                EXPECT_TRUE(*error ? run.failedWith(error) : run.succeeded()) << pattern << rest;
                EXPECT_EQ(warningsOf(run.result()), warnings) << pattern << rest;
            }
    };
    // The three ends stop at the library, stop later at a clock of 0 Hz, and succeed. With the
    // three patterns below that makes nine runs.
    const End ends[] = {
        {early, "'1bad'"}, {std::string(NO_OUTPUTS) + "clocks: {clk: 0 Hz}\n", "0 Hz"}, {std::string(NO_OUTPUTS), ""}};
    const Case patterns[] = {
        {"'fuzz*': {num_cyclez: 5}\n", {unread("fuzz*/num_cyclez", 1)}},
        {"'*_test': {num_cycles_per_batch: 8, num_cyclez: 5}\n", {unread("*_test/num_cyclez", 1)}},
        {"'fuzz*': {num_cycles_per_batch: 8}\n", {}},
    };
    expectEach(patterns, ends);

    // "*" reaches the reader of every section, among them that of the clocks, whose keys are the clocks' names: one
    // that it holds is a clock's, early or late, and what lies below it is read by the clock's reader or by none.
    const Case everywhere[] = {
        {"'*': {clk: {perod: 5 ns}}\n", {unread("*/clk/perod", 1)}},
        {"'*': {num_cyclez: 5}\n", {}},
        {"'*': {num_cyclez: {a: 1}}\n", {unread("*/num_cyclez/a", 1)}},
    };
    const std::string tool = "synthesis_tool: ghdl\n";
    // The second end gives a clocks section beside the one that '*' already stands for, so the run
    // fails with "given twice", also for the patterns that hold no clk.
    const End readers[] = {{early + tool, "'1bad'"},
                           {std::string(NO_OUTPUTS) + tool + "clocks: {clk: 4 ns}\n", "given twice"}};
    expectEach(everywhere, readers);
    // Without a clocks section of its own the run gets as far as the value below '*'. This shows
    // why num_cyclez: 5 gave no warning above: it is taken as a clock of that name, and its 5 has
    // no unit. The error names the path as clocks/num_cyclez, but the line is that of the pattern.
    const GeneratorRun clock("'*': {num_cyclez: 5}\n" + std::string(NO_OUTPUTS) + tool);
    EXPECT_TRUE(clock.failedWith("'clocks/num_cyclez' (line 1): unknown clock period unit"));
}

TEST(ConfigWarnings, NameASettingThatAnEarlierPatternSetsForEachInstanceThatReadsItAsOverridden) {
    const Case cases[] = {
        {"instance:\n  AntiReplay0: {window_addr_width: 10}\n  '*': {window_addr_width: 11}\n",
         {"Warning: config value 'instance/*/window_addr_width' (line 7) is overridden: wherever it applies, the one "
          "at line 6, which an earlier pattern sets, is used instead"}},
        {"instance:\n  AntiReplay0: {frame_stream: {data_width: 8}}\n  '*': {window_addr_width: 11}\n",
         {unread("instance/AntiReplay0/frame_stream", 6)}},
        {"instance:\n  '*': {window_addr_width: 11}\n  AntiReplay0: {window_addr_width: 10}\n",
         {"Warning: config value 'instance/AntiReplay0/window_addr_width' (line 7) is overridden: wherever it applies, "
          "the one at line 6, which an earlier pattern sets, is used instead"}},
    };
    expectWarnings(NO_OUTPUTS, cases);
}

TEST(ConfigWarnings, ComeBeforeTheErrorAsATerminalShowsThem) {
    const TempDir work;
    utils::writeFile(work / "config.yaml",
                     std::string(NO_OUTPUTS) + "vhdl_: 1\nclocks: {'a b': 4 ns}\ntarget_technology: {vendr: intel}\n");
    // Calls the program directly instead of through GeneratorRun, so that both streams arrive in
    // one text; compared apart, they would not show which was written first.
    const CommandResult result = runCommand({generatorProgram(), "config.yaml"}, work.path(), ErrorStream::WITH_OUTPUT);
    EXPECT_EQ(result.exitCode, 1);
    // Standard output and standard error in one, in the order in which they were written.
    const std::string& shown = result.out;
    EXPECT_THAT(shown, StartsWith(unread("vhdl_", 5) + '\n' + unread("target_technology/vendr", 7) +
                                  "\nerror: clock name 'a b'"));
    // The error must be one line and the last thing shown. The search starts just past the line
    // end before "error: " and finds the next one: in "a\nerror: b\n", 11 characters long, it
    // starts at 2 and finds 10, the last position. If the error were followed by more text, the
    // position found would be smaller.
    EXPECT_EQ(shown.find('\n', shown.find("\nerror: ") + 1), shown.size() - 1) << shown;
}

// Differs from target_technology, where the same repetition gives a warning and the run goes on.
// Here it ends the run even though the two maps have no key in common.
TEST(ConfigWarnings, AMapGivenTwiceThatIsReadAsOneIsAnError) {
    const GeneratorRun run(
        std::string(NO_OUTPUTS) +
        "instance:\n  AntiReplay0: {window_addr_width: 10}\ninstance:\n  /: {connection_addr_width: 2}\n");
    EXPECT_TRUE(run.failedWith("config value 'instance' is given twice, at lines 5 and 7: write it once, as one map"));
}

} // namespace
} // namespace tsvl::test
