/*
 * Tests the vendor models and the replay helper by making them fail on purpose. A bench first runs
 * with its default generics and then once for each changed generic, where the output has to
 * contain the right complaint. The second test gives the helper a directory without a testbench, a
 * good one and one with an unbound component.
 */
#include "tsvl/scl/support/VendorModels.h"

#include "tsvl/files/OutputFile.h"

#include <gmock/gmock.h>

namespace tsvl::test {
namespace {

using testing::HasSubstr;

TEST(VendorModels, GiveUndefinedWordsOrRefuseWhereTheGenericsPromiseNothing) {
    const TempDir directory;
    std::vector<VhdlLibrary> libraries = vendorModels();
    // Comes after the models, since VHDL units must be analysed before those that use them.
    libraries.push_back({"work", {projectFile("tests/tsvl/scl/arch/models/models_bench.vhd")}});
    analyseLibraries(libraries, directory.path());
    // With the defaults known to pass, a failure below is due to the one generic changed.
    ASSERT_TRUE(ranCleanly(runCommand({"ghdl", "--elab-run", "--std=08", "models_bench"}, directory.path())));

    // The first four rows expect an undefined word in the result; the rest are settings that the
    // models refuse.
    const std::pair<std::string, std::string> cases[] = {
        {"block_collision=DONT_CARE", "altsyncram is XXXXXXXX, not 00010001"},
        {"mlab_collision=DONT_CARE", "altdpram is XXXXXXXX, not 00010001"},
        {"write_mode=NO_CHANGE", "RAMB18E2 is XXXXXXXXXXXXXXXXXX"},
        {"clock_domains=INDEPENDENT", "RAMB18E2 is XXXXXXXXXXXXXXXXXX"},
        {"block_type=M21K", "ram_block_type is M21K"},
        {"block_collision=NEW_DATA", "read_during_write_mode_mixed_ports is NEW_DATA"},
        {"address_clock=CLOCK1", "OLD_DATA needs both ports on one clock"},
        {"mlab_output=UNREGISTERED", "NEW_DATA needs the output register"},
        {"read_width=8", "READ_WIDTH_A is 8"},
    };
    for (const auto& [generic, complaint] : cases) {
        const CommandResult result =
            runCommand({"ghdl", "-r", "--std=08", "models_bench", "-g" + generic}, directory.path());
        EXPECT_FALSE(ranCleanly(result)) << generic;
        EXPECT_THAT(result.output(), HasSubstr(complaint)) << generic;
    }
}

TEST(VendorModels, ADirectoryFailsWithAnUnboundComponentOrWithoutATestbench) {
    const TempDir directory;
    EXPECT_FALSE(replaysOnVendorModels(directory.path()));

    const std::filesystem::path file = directory / "TB_buffer.vhd";
    utils::writeFile(file, R"(
        library ieee, unisim;
        entity TB_buffer is end;
        architecture test of TB_buffer is
            component stranger is port (I : in ieee.std_logic_1164.std_ulogic); end component;
            use ieee.std_logic_1164.all;
        begin
            instance : unisim.vcomponents.BUFG port map (I => '1');
        end;)");
    EXPECT_EQ(countInstances(readVhdl(directory.path()), "BUFG"), 1);
    EXPECT_TRUE(replaysOnVendorModels(directory.path()));

    // The file already declares the component stranger with the port I, so the changed text is
    // still valid. VHDL allows a component to stay unbound, so the helper itself has to make this
    // a failure.
    GhdlReplay::tamper(file, "unisim.vcomponents.BUFG", "stranger");
    EXPECT_THAT(replaysOnVendorModels(directory.path()).message(), HasSubstr("is not bound"));
}

} // namespace
} // namespace tsvl::test
