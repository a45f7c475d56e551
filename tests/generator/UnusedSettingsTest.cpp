/*
 * Checks that a setting which is read but not followed is reported, and that the data sheet
 * records the value used in its place. The first test appends YAML snippets to NO_OUTPUTS and
 * compares the warnings of each run with a list built by replaced and withoutEffect. The second
 * lets the documentation be written and searches the settings recorded on its page. In both, the
 * run has to succeed: such a setting is a warning, not an error.
 */
#include "generator/support/GeneratorRun.h"

#include <gmock/gmock.h>

#include <regex>

namespace tsvl::test {
namespace {

using namespace testing;

std::string replaced(const std::string& path, int line, const std::string& used, const std::string& reason) {
    return "Warning: config value '" + path + "' (line " + std::to_string(line) + ") is read, but " + used +
           " is used instead: " + reason;
}

// For a setting that nothing takes the place of, so the message gives a reason but no other value.
std::string withoutEffect(const std::string& path, int line, const std::string& reason) {
    return "Warning: config value '" + path + "' (line " + std::to_string(line) + ") has no effect: " + reason;
}

TEST(UnusedSettings, AreWarnedOfWithWhatIsUsedInstead) {
    // These are full paths in the design, as the reasons print them. The keys under instance may
    // give just the tail, and the warning repeats the key as it was written.
    const std::string fifo = "/FrameAdapter0/FrameFifo0/scl_fifo0/scl_memory0";
    const std::string fifoSetsType = "the design sets the type and read latency of " + fifo + " itself";
    const std::string bitmap = "/FrameAdapter0/AntiReplay0/SecondLookupStage0/scl_memory0";
    // An empty list means that the run must not warn, so several cases come in pairs: family MAX
    // 10 with a Cyclone 10 device warns, family Cyclone 10 with the same device does not. For the
    // single word, connection_addr_width 0 gives 2^0 = 1 address. In the last case the allowance
    // of 1 is raised to the latency of 2, and two error names cannot label a field 3 bits wide.
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"instance:\n  FrameFifo0/scl_fifo0/scl_memory0: {type: SMALL, readLatency: 3, prefix: ffmem}\n",
         {replaced("instance/FrameFifo0/scl_fifo0/scl_memory0/type", 6, "DONT_CARE", fifoSetsType),
          replaced("instance/FrameFifo0/scl_fifo0/scl_memory0/readLatency", 6, "1", fifoSetsType),
          replaced("instance/FrameFifo0/scl_fifo0/scl_memory0/prefix", 6, "scl_fifo_memory",
                   "the design names " + fifo + " itself")}},
        // What the FIFO chooses anyway is no news.
        {"instance:\n  FrameFifo0/scl_fifo0/scl_memory0: {type: dont_care, readLatency: 1}\n", {}},
        {"instance:\n  active0/scl_memory0:\n    prefix: flags\n",
         {replaced("instance/active0/scl_memory0/prefix", 7, "sa_mem",
                   "the design names /FrameAdapter0/AntiReplay0/active0/scl_memory0 itself")}},
        {"target_technology: {vendor: intel, family: MAX 10, device: 10CX220YF780I5G}\n",
         {replaced("target_technology/family", 5, "Cyclone 10", "it is the family of the device 10CX220YF780I5G")}},
        {"target_technology: {vendor: intel, family: Cyclone 10, device: 10CX220YF780I5G}\n", {}},
        {"clocks:\n  clk: 10 ns\n  clkb: 20 ns\n  clkc: {period: 5 ns}\n",
         {withoutEffect("clocks/clkb", 7, "the core has one clock, and runs on the first, clk"),
          withoutEffect("clocks/clkc", 8, "the core has one clock, and runs on the first, clk")}},
        // Four memories read the setting, and it is named once.
        {"instance:\n  '**/stage*/scl_memory0': {memory_block: M20K}\n",
         {withoutEffect("instance/**/stage*/scl_memory0/memory_block", 6,
                        "without a target_technology there are no memory blocks to choose from")}},
        {"target_technology: {vendor: intel}\ninstance:\n"
         "  SecondLookupStage0/scl_memory0: {type: external, readLatency: 2, memory_block: M20K}\n",
         {withoutEffect("instance/SecondLookupStage0/scl_memory0/memory_block", 7,
                        "the memory in " + bitmap + " is EXTERNAL")}},
        {"target_technology: {vendor: intel}\nclocks: {clk: {clock_edge: falling}}\ninstance:\n"
         "  SecondLookupStage0/scl_memory0: {memory_block: M20K}\n",
         {withoutEffect("instance/SecondLookupStage0/scl_memory0/memory_block", 8,
                        "the memory in " + bitmap +
                            " cannot be built from M20K blocks on a clock that is not active on the rising edge "
                            "alone, and is left to the synthesis tool")}},
        {"target_technology: {vendor: intel}\ninstance:\n  /: {connection_addr_width: 0}\n"
         "  active0/scl_memory0: {memory_block: MLAB}\n",
         {withoutEffect("instance/active0/scl_memory0/memory_block", 8,
                        "the memory in /FrameAdapter0/AntiReplay0/active0/scl_memory0 cannot be built from MLAB "
                        "blocks, as it holds a single word, and is left to the synthesis tool")}},
        {"target_technology: {vendor: intel}\ninstance:\n  SecondLookupStage0/scl_memory0: {memory_block: M20K}\n", {}},
        {"instance:\n  AntiReplay0: {window_addr_width: 10}\n  /:\n"
         "    frame_stream: {readyLatency: 2, readyAllowance: 1, errorDescriptor: [crc, runt], error_width: 3}\n",
         {"frame_stream/readyAllowance' (line 8) is read, but 2 is used instead: it must be at least the readyLatency",
          "frame_stream/errorDescriptor' (line 8) has no effect: the error field is error_width 3 bits wide, not one "
          "bit a name"}},
    };
    for (const auto& [yaml, warnings] : cases) {
        const GeneratorRun run(std::string(NO_OUTPUTS) + yaml);
        EXPECT_TRUE(run.succeeded()) << yaml;
        std::vector<Matcher<std::string>> expected;
        // A text with the "Warning: " prefix has to match in full. The last case gives just the
        // tail of its messages, so those are compared by their end.
        for (const std::string& warning : warnings)
            expected.push_back(warning.starts_with("Warning: ") ? Matcher<std::string>(Eq(warning))
                                                                : Matcher<std::string>(EndsWith(warning)));
        // Count and order matter here: a warning given twice, one too many or one out of turn
        // fails, and an empty list demands none.
        EXPECT_THAT(warningsOf(run.result()), ElementsAreArray(expected)) << yaml;
    }
}

/// The record of the settings in the data sheet, as YAML.
std::string recordedSettings(const GeneratorRun& run) {
    // The page needs a variable of its own, since the match below points into it until the result
    // is copied out.
    const std::string page = run.read("doc/index.html");
    std::smatch block;
    // The group runs up to the next "<", so the record ends at its closing tag. If there is no
    // such block, the check fails but the test goes on with an empty string.
    EXPECT_TRUE(std::regex_search(page, block, std::regex(R"(<code class="yaml">([^<]*)</code>)")));
    return block[1];
}

TEST(UnusedSettings, TheDataSheetRecordsWholeListsAndTheValuesUsed) {
    // The documentation is not disabled here, because the record is read from its page.
    const std::string docOnly = "vhdl: {disable: true}\nwaveforms: {disable: true}\nfuzzing_test: {num_batches: 0}\n";
    const GeneratorRun run(docOnly +
                           "instance:\n"
                           "  /: {frame_stream: {errorDescriptor: [crc, length, runt], readyLatency: 2, "
                           "readyAllowance: 1}}\n"
                           "  FrameFifo0/scl_fifo0/scl_memory0: {type: small, readLatency: 3, prefix: ffmem}\n"
                           "  active0/scl_memory0: {prefix: flags}\n");
    ASSERT_TRUE(run.succeeded());
    const std::string record = recordedSettings(run);
    // A list is recorded with each of its names on a line, not just the first or a count.
    EXPECT_THAT(record, HasSubstr("    errorDescriptor:\n      - crc\n      - length\n      - runt\n"));
    // The configuration asks for an allowance of 1, but the record shows the 2 that the run used,
    // as it may not be below the latency.
    EXPECT_THAT(record, HasSubstr("    readyLatency: 2\n    readyAllowance: 2\n"));
    // Only the prefix was configured for this memory. The record shows the name used instead, and
    // the type that nobody set beside it.
    EXPECT_THAT(record, HasSubstr("/FrameAdapter0/AntiReplay0/active0/scl_memory0:\n  type: DONT_CARE\n"
                                  "  prefix: sa_mem\n"));
    // All three settings of this memory are overruled: small, 3 and ffmem give way to DONT_CARE, 1
    // and scl_fifo_memory.
    EXPECT_THAT(record, HasSubstr("/FrameAdapter0/FrameFifo0/scl_fifo0/scl_memory0:\n  type: DONT_CARE\n"
                                  "  readLatency: 1\n  prefix: scl_fifo_memory\n"));
    // The checks above would still pass if the record also listed the overruled values, so this
    // rules them out anywhere in it. SMALL is in capitals because the record writes types that
    // way, as in DONT_CARE.
    EXPECT_THAT(record, Not(AnyOf(HasSubstr("flags"), HasSubstr("ffmem"), HasSubstr("SMALL"))));

    // An empty list has to appear as "[]", because a YAML key with nothing after it would read as
    // null instead of a list without names.
    const GeneratorRun noNames(docOnly + "instance: {/: {frame_stream: {errorDescriptor: []}}}\n");
    ASSERT_TRUE(noNames.succeeded());
    EXPECT_THAT(recordedSettings(noNames), HasSubstr("    errorDescriptor:\n      []\n"));
}

} // namespace
} // namespace tsvl::test
