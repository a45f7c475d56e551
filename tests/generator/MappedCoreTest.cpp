/*
 * Generates a core for each of several Intel and Xilinx configurations and checks that the VHDL
 * uses the expected memory primitives and still behaves when replayed on the vendor models. A
 * table of targets feeds one parameterised test, which appends the target's settings to a common
 * configuration, searches the VHDL text and then replays it. The search has to come before the
 * replay, whose preparation rewrites some block types in the files. A separate test spoils a
 * memory on purpose, to show that the replay can fail.
 */
#include "generator/support/GeneratorRun.h"
#include "tsvl/scl/support/VendorModels.h"

#include <gmock/gmock.h>

namespace tsvl::test {
namespace {

using testing::HasSubstr;
using testing::Not;

struct Target {
    const char* name;
    // YAML appended to top-level lines of the configuration, so its own keys start at column zero.
    std::string settings;
    /// Texts of the VHDL that show each expected kind of primitive.
    std::vector<std::string> primitives;
    // Checked both ways: when false, the VHDL must not contain the generic memory type at all.
    bool hasGenericMemory = false;

    // GoogleTest also builds the test names from this, as in
    // Targets/MappedCore.ReplaysOnTheVendorModels/Max10, so each name must be unique and hold only
    // letters, digits and underscores.
    friend void PrintTo(const Target& target, std::ostream* stream) { *stream << target.name; }
};

std::string blockType(const std::string& name) {
    // The closing quote makes the search match the whole block name, not just its beginning.
    return "ram_block_type => \"" + name + '"';
}

std::string unisim(const std::string& component) {
    return "UNISIM.VCOMPONENTS." + component;
}

/// The model of the block memory knows no eSRAM, so that kind's wiring is replayed on another block.
void replaceEsram(const std::filesystem::path& directory) {
    for (const auto& file : std::filesystem::directory_iterator(directory))
        if (readFile(file).find(blockType("eSRAM")) != std::string::npos)
            GhdlReplay::tamper(file, blockType("eSRAM"), blockType("M20K"));
}

class MappedCore : public testing::TestWithParam<Target> {};

TEST_P(MappedCore, ReplaysOnTheVendorModels) {
    const Target& target = GetParam();
    const GeneratorRun run("doc: {disable: true}\nwaveforms: {disable: true}\n" + target.settings);
    ASSERT_TRUE(run.succeeded());

    // Read before replaceEsram, which turns "eSRAM" into "M20K" on disk and would make the Esram
    // target's search fail.
    const std::string vhdl = readVhdl(run / "vhdl");
    for (const std::string& primitive : target.primitives)
        EXPECT_TRUE(vhdl.find(primitive) != std::string::npos) << primitive;
    EXPECT_EQ(vhdl.find("TYPE mem_type") != std::string::npos, target.hasGenericMemory);

    replaceEsram(run / "vhdl");
    EXPECT_TRUE(replaysOnVendorModels(run / "vhdl"));
}

const Target TARGETS[] = {
    {"Cyclone10", "target_technology: {vendor: intel}", {blockType("MLAB")}},
    {"Max10",
     R"(
target_technology: {vendor: intel, family: MAX 10}
clocks: {clk: {period: 8 ns, reset_type: asynchronous, reset_active: low}}
instance: {'*': {pipelining: minimum}})",
     {blockType("M9K")}},
    {"AgilexWithTwoCyclesOfLatency",
     R"(
target_technology: {vendor: intel, family: Agilex}
instance: {'*': {connection_addr_width: 9, window_addr_width: 9, pipelining: aggressive}})",
     {blockType("MLAB"), blockType("M20K")}},
    {"Esram",
     R"(
target_technology: {vendor: intel, family: Stratix 10, custom_composition: {MLAB: true, eSRAM: true}}
instance: {SecondLookupStage0/scl_memory0: {type: LARGE}})",
     {blockType("eSRAM"), blockType("MLAB")}},
    {"IntelOnFallingEdge",
     R"(
target_technology: {vendor: intel}
clocks: {clk: {period: 8 ns, clock_edge: falling}})",
     {},
     /*hasGenericMemory=*/true},
    {"Zynq7",
     R"(
target_technology: {vendor: xilinx}
clocks: {clk: {period: 8 ns, reset_type: asynchronous, reset_active: low}}
instance: {'*': {connection_addr_width: 9, window_addr_width: 6, memory_word_width: 16, pipelining: minimum}})",
     {unisim("RAM256X1D"), "memory_split_at_addrbit_10_w_mux"}},
    {"Zynq7WithOneConnection",
     R"(
target_technology: {vendor: xilinx}
instance: {'*': {connection_addr_width: 0}})",
     {unisim("RAM64M8")},
     /*hasGenericMemory=*/true},
    {"KintexWithTwoCyclesOfLatency",
     R"(
target_technology: {vendor: xilinx, family: Kintex Ultrascale}
instance: {'*': {connection_addr_width: 9, window_addr_width: 10, pipelining: aggressive}})",
     {unisim("RAM64M8"), unisim("RAMB18E2"), unisim("RAMB36E2")}},
};

INSTANTIATE_TEST_SUITE_P(Targets, MappedCore, testing::ValuesIn(TARGETS), testing::PrintToStringParamName());

TEST(MappedCoreReplay, FailsOnAMemoryThatAnswersLate) {
    const GeneratorRun run("target_technology: {vendor: intel, family: MAX 10}\nvhdl: {path: vhdl/core.vhd}");
    ASSERT_TRUE(run.succeeded());
    EXPECT_THAT(run.read("doc/index.html"),
                testing::AllOf(HasSubstr("10M50DAF672I6"), HasSubstr("Has M9K"), Not(HasSubstr("Has MLAB"))));

    // Registering the output of port B delays the read data by one clock cycle.
    GhdlReplay::tamper(run / "vhdl/core.vhd", "outdata_reg_b => \"UNREGISTERED\"", "outdata_reg_b => \"CLOCK0\"");
    const testing::AssertionResult replay = replaysOnVendorModels(run / "vhdl");
    EXPECT_FALSE(replay);
    // Tells a failed assertion in the simulation from a replay that failed for another reason.
    EXPECT_THAT(replay.message(), HasSubstr("(assertion failure)"));
}

} // namespace
} // namespace tsvl::test
