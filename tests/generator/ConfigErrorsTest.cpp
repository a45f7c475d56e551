/*
 * Runs the generator on small YAML configurations that it has to refuse, and checks that the error
 * names the key and line of the offending value and that no file was written. The refusals stand
 * in a table of text and complaint, which one test walks through with GeneratorRun. A second test
 * gives values just inside some of those limits, so that a limit that moves in either direction is
 * noticed. Line numbers in the complaints count from the top of the whole text, so a line added to
 * NO_FILES or NO_OUTPUTS shifts them.
 */
#include "generator/support/GeneratorRun.h"

#include <gmock/gmock.h>

namespace tsvl::test {
namespace {

using namespace testing;

/// Three lines that switch the VHDL, the pages and the waveforms off, but not the fuzzing.
constexpr std::string_view NO_FILES = "vhdl: {disable: true}\n"
                                      "doc: {disable: true}\n"
                                      "waveforms: {disable: true}\n";

std::string memory(std::string_view path, std::string_view settings) {
    return std::string(NO_OUTPUTS) + "instance:\n  " + std::string(path) + ":\n" + std::string(settings);
}

struct Refusal {
    // Owns its text, because many entries are joined at run time from a shared head and their own
    // lines, and a view of such a temporary would dangle.
    std::string yaml;
    /// The place of the setting, then a part of the text that the program had before it named the place.
    const char* complaint;
};

// The settings begin at line 5, after NO_OUTPUTS, unless a case needs those sections itself.
const Refusal REFUSALS[] = {
    // The configuration's own values.
    {"doc:\n  path: doc/\n  disable: ~\n", "config value 'doc/disable' (line 3) must be true or false, but is empty"},
    {"vhdl:\n  disable: true\n  path: $(NO_SUCH_VARIABLE)/core.vhd\n",
     "config value 'vhdl/path' (line 3): environment variable 'NO_SUCH_VARIABLE' not found."},
    {std::string(NO_OUTPUTS) + "target_technology:\n  device: XC7Z100-3FFG900I\n",
     "non optional config value not found: target_technology/vendor, in config value 'target_technology' (line 5)"},
    // Names that the core's ports take.
    {std::string(NO_OUTPUTS) + "clocks:\n  clk:\n    reset_name: clk\n",
     "config value 'clocks/clk' (line 6) and config value 'clocks/clk/reset_name' (line 7): the name 'clk' is taken"},
    {"vhdl:\n  disable: true\n  library: in_ready\n",
     "config value 'vhdl/library' (line 3): the name 'in_ready' is taken"},
    {std::string(NO_OUTPUTS) + "clocks:\n  clk:\n    reset_type: none\n    initialize_registers: false\n",
     "config value 'clocks/clk/reset_type' (line 7) and config value 'clocks/clk/initialize_registers' (line 8): The "
     "clock was configured to not have a reset"},
    {std::string(NO_OUTPUTS) + "clocks:\n  clk:\n    attributes: {'a b': x}\n",
     "config value 'clocks/clk/attributes/a b' (line 7): The name of attribute 'a b' is no VHDL identifier"},
    // A key that would break the line of the error, in its place and in its text.
    {std::string(NO_OUTPUTS) + "clocks:\n  clk:\n    attributes: {\"a\\nb\": x}\n",
     "config value 'clocks/clk/attributes/a\\x0ab' (line 7): The name of attribute 'a\\x0ab' is no VHDL identifier"},
    // Outputs that meet, also through a link that the run would follow, and one at the clock's period.
    {"vhdl:\n  path: out/index.html\ndoc:\n  path: out/\n",
     "config value 'vhdl/path' (line 2) and config value 'doc/path' (line 4): vhdl/path 'out/index.html' and doc/path "
     "'out/' (its file 'out/index.html') are the same file"},
    {"vhdl:\n  instantiation_template_vhdl: config.yaml\n",
     "config value 'vhdl/instantiation_template_vhdl' (line 2): vhdl/instantiation_template_vhdl 'config.yaml' is the "
     "configuration file"},
    {"fuzzing_test: {num_batches: 0}\nclocks:\n  clock: {period: 1 ps}\n",
     "config value 'clocks/clock/period' (line 3): half a period of the clock 'clock' is less than the 1 ps"},
    // The fuzzing.
    {std::string(NO_FILES) + "fuzzing_test:\n  num_cycles_per_batch: 0\n",
     "config value 'fuzzing_test/num_cycles_per_batch' (line 5): num_cycles_per_batch must not be 0"},
    {std::string(NO_FILES) + "fuzzing_test:\n  num_batches: 1\n  num_cycles_per_batch: 0x1000000000001\n",
     "config value 'fuzzing_test/num_batches' (line 5) and config value 'fuzzing_test/num_cycles_per_batch' (line 6): "
     "num_batches 1 times num_cycles_per_batch 281474976710657 is more than can be simulated"},
    // The target technology.
    {std::string(NO_OUTPUTS) + "target_technology:\n  vendor: acme\n",
     "config value 'target_technology/vendor' (line 6): Unknown target technology vendor: acme"},
    {std::string(NO_OUTPUTS) + "target_technology:\n  vendor: xilinx\n  device: XCVU9P-L2FLGA2104E\n",
     "config value 'target_technology/device' (line 7): The device string XCVU9P-L2FLGA2104E does not match the "
     "pattern of any of the known device families"},
    {std::string(NO_OUTPUTS) + "target_technology:\n  vendor: intel\n  family: Cyclone 11\n",
     "config value 'target_technology/family' (line 7): The device family Cyclone 11 is not among"},
    {std::string(NO_OUTPUTS) + "target_technology:\n  vendor: intel\n  custom_composition: {}\n",
     "config value 'target_technology/custom_composition' (line 7): No suitable memory configuration"},
    {std::string(NO_OUTPUTS) + "target_technology: {vendor: intel, family: MAX 10}\n" +
         "instance:\n  SecondLookupStage0/scl_memory0:\n    memory_block: M20K\n",
     "config value 'instance/SecondLookupStage0/scl_memory0/memory_block' (line 8): The specified memory_block M20K"},
    {std::string(NO_OUTPUTS) + "target_technology: {vendor: xilinx}\nclocks:\n  clk:\n    clock_edge: falling\n",
     "config value 'clocks/clk/clock_edge' (line 8): Xilinx memory primitives need a rising clock edge"},
    // The memories.
    {memory("SecondLookupStage0/scl_memory0", "    type: external\n    readLatency: 1025\n"),
     "config value 'instance/SecondLookupStage0/scl_memory0/readLatency' (line 8): The read latency 1025 of "
     "/FrameAdapter0/AntiReplay0/SecondLookupStage0/scl_memory0 is above 1024 cycles"},
    {memory("SecondLookupStage0/scl_memory0", "    type: medium\n    readLatency: 0\n"),
     "config value 'instance/SecondLookupStage0/scl_memory0/readLatency' (line 8): The specified read latency is less"},
    {memory("SecondLookupStage0/scl_memory0", "    prefix: Q\n    type: external\n"),
     "config value 'instance/SecondLookupStage0/scl_memory0/type' (line 8): An EXTERNAL memory needs a "
     "\"readLatency\" of 1 or more"},
    {memory("SecondLookupStage0/scl_memory0", "    type: external\n    readLatency: 0\n"),
     "config value 'instance/SecondLookupStage0/scl_memory0/readLatency' (line 8): An EXTERNAL memory needs"},
    {memory("active0/scl_memory0", "    type: external\n    readLatency: 1\n"),
     "config value 'instance/active0/scl_memory0/type' (line 7): No power on state for external memory"},
    {memory("SecondLookupStage0/scl_memory0", "    type: large\n"),
     "config value 'instance/SecondLookupStage0/scl_memory0/type' (line 7): No suitable memory configuration"},
    // The core's widths.
    {std::string(NO_OUTPUTS) + "instance:\n  /:\n    sequence_number_width: 11\n",
     "config value 'instance/\"/\"/sequence_number_width' (line 7): sequence_number_width 11 must be at least "
     "window_addr_width 12"},
    {std::string(NO_OUTPUTS) + "instance:\n  /:\n    virtual_window_width: 11\n",
     "config value 'instance/\"/\"/virtual_window_width' (line 7): virtual window width must hold"},
    {std::string(NO_OUTPUTS) + "instance:\n  /:\n    connection_addr_width: 23\n  AntiReplay0:\n    "
                               "window_addr_width: 12\n",
     "config value 'instance/\"/\"/connection_addr_width' (line 7) and config value "
     "'instance/AntiReplay0/window_addr_width' (line 9): connection_addr_width 23 and window_addr_width 12 must add "
     "up"},
    {std::string(NO_OUTPUTS) + "instance:\n  AntiReplay0:\n    memory_word_width: 96\n",
     "config value 'instance/AntiReplay0/memory_word_width' (line 7): Window storage must be a mutltiple"},
    {std::string(NO_OUTPUTS) + "instance:\n  lastSequenceNumber0:\n    step_compare_bit_limit: 7\n",
     "config value 'instance/lastSequenceNumber0/step_compare_bit_limit' (line 7): sequence number with must be"},
    // The packet stream.
    {std::string(NO_OUTPUTS) + "instance:\n  /:\n    frame_stream:\n      dataBitsPerSymbol: 4\n",
     "config value 'instance/\"/\"/frame_stream/dataBitsPerSymbol' (line 8): dataBitsPerSymbol 4 must be a multiple "
     "of 8"},
    {std::string(NO_OUTPUTS) + "instance:\n  /:\n    frame_stream:\n      data_width: 12\n",
     "config value 'instance/\"/\"/frame_stream/data_width' (line 8): data_width 12 must be one or more symbols"},
    {std::string(NO_OUTPUTS) + "instance:\n  /:\n    frame_stream:\n      maxChannel: 5\n      channel_width: 2\n",
     "config value 'instance/\"/\"/frame_stream/channel_width' (line 9) and config value "
     "'instance/\"/\"/frame_stream/maxChannel' (line 8): channel_width 2 is too narrow for maxChannel 5"},
};

// A key that contains the separator is expected in quotes, so the pattern / appears as
// instance/"/"/data. A control character is expected as its code: the YAML key "a\nb" holds a line
// feed and is shown as a\x0ab, which keeps the error on one line. Numbers come back in decimal:
// 0x1000000000001 is 281474976710657, one more than the count in the last check of the next test.
TEST(ConfigErrors, NameTheKeyAndTheLineOfTheValue) {
    for (const auto& [yaml, complaint] : REFUSALS) {
        const GeneratorRun run(yaml);
        // EXPECT rather than ASSERT lets the loop go on after a failed entry, and the printed YAML
        // tells which one it was, as the entries have no names. Many complaints stop in
        // mid-sentence, for example after "is not among", so the end of those errors can be
        // reworded without touching the table.
        EXPECT_TRUE(run.failedWith(complaint)) << yaml;
        // Matters most for entries that leave outputs switched on, such as vhdl/path
        // out/index.html with doc/path out/: there a check made after the first output was written
        // would leave a file behind.
        EXPECT_THAT(run.writtenFiles(), IsEmpty()) << yaml;
    }
}

/// Each is the value next to one of the refusals above that the program still takes.
TEST(ConfigErrors, AcceptTheValuesAtTheLimits) {
    // The refused neighbours are a read latency of 1025 or 0, widths of 11 and zero cycles per
    // batch. For the channels, 5 is 101 in binary and fits a channel_width of 3, while 2 bits end
    // at 3. A data_width of 16 with 16 bits per symbol is exactly one symbol, the least that is
    // allowed.
    const std::string accepted[] = {
        memory("SecondLookupStage0/scl_memory0", "    type: external\n    readLatency: 1024\n"),
        memory("SecondLookupStage0/scl_memory0", "    type: external\n    readLatency: 1\n"),
        memory("SecondLookupStage0/scl_memory0", "    type: medium\n    readLatency: 1\n"),
        std::string(NO_FILES) + "fuzzing_test: {num_batches: 1, num_cycles_per_batch: 1}\n",
        std::string(NO_OUTPUTS) + "instance: {/: {sequence_number_width: 12, virtual_window_width: 12}}\n",
        std::string(NO_OUTPUTS) + "instance: {/: {frame_stream: {dataBitsPerSymbol: 16, data_width: 16}}}\n",
        std::string(NO_OUTPUTS) + "instance: {/: {frame_stream: {maxChannel: 5, channel_width: 3}}}\n",
    };
    // Asks for success alone: a run that prints warnings still counts as succeeded, so this loop
    // would not notice them.
    for (const std::string& yaml : accepted)
        EXPECT_TRUE(GeneratorRun(yaml).succeeded()) << yaml;

    // The most cycles that the fuzzing may have: it is the VHDL's time that refuses them, not their count.
    const GeneratorRun longest("fuzzing_test: {num_batches: 1, num_cycles_per_batch: 0x1000000000000}");
    // 0x1000000000000 is 281474976710656. The expected text stops after its first seven digits,
    // which leaves the rest of the number and the unit of time open.
    EXPECT_TRUE(longest.failedWith("The testbench 'TB_DavuRaviraVevo_fuzzing' would run for 2814749"));
    // The wording is the one in REFUSALS for too many cycles. If the program's message changes,
    // both places have to follow, because this check would still pass with a text that the program
    // no longer prints.
    EXPECT_THAT(longest.result().err, Not(HasSubstr("is more than can be simulated")));
}

} // namespace
} // namespace tsvl::test
