/*
 * Runs the generator on small configurations, then checks the files it writes for each synthesis
 * tool. Most tests pass a written script to runToolScript and compare the lines it prints, such as
 * "clock clk 4.000", so they judge what a script does, not its wording. The configuration helper
 * gives them awkward directory names, and outputOf joins a generated script to its printed lines.
 * The last tests look at which files a tool name yields, and at the errors for a wrong name or a
 * clash of file names.
 */
#include "generator/support/GeneratorRun.h"
#include "tsvl/scl/support/ToolScript.h"

#include <gmock/gmock.h>

#include <cctype>
#include <set>
#include <sstream>

namespace tsvl::test {
namespace {

using testing::HasSubstr;

// The directories hold a space, a dollar and brackets, which Tcl would split or substitute in an
// unquoted word. The single quotes keep YAML from taking the brackets for a list. With singleFile
// empty the path ends in a slash and names a directory; with "all units.vhd" it names that one
// file.
std::string configuration(const std::string& tool, const std::string& vendor, const std::string& singleFile = {},
                          const std::string& family = {}) {
    // The family key is left out altogether when empty, so the generator has to settle on a family
    // without one.
    return "synthesis_tool: " + tool + "\ntarget_technology: {vendor: " + vendor +
           (family.empty() ? "" : ", family: '" + family + "'") +
           "}\nvhdl: {library: Core, testbench_path: 'c d/$t[b]', path: 'a b/$x[y]/" + singleFile + R"('}
clocks: {clk: 250 MHz}
fuzzing_test: {num_batches: 1, num_cycles_per_batch: 16}
doc: {disable: true})";
}

std::string outputOf(const std::filesystem::path& script) {
    // A failed script is reported with its error text, but its output is still returned. ASSERT_EQ
    // could not stand here, since it returns nothing and this function returns a string.
    const CommandResult result = runToolScript(script, "Core");
    EXPECT_EQ(result.exitCode, 0) << script << '\n' << result.err;
    return result.out;
}

TEST(ToolFiles, QuartusGetsTheConfiguredDeviceAndADelayForEveryPort) {
    const GeneratorRun run(configuration("intel_quartus", "intel", "all units.vhd"));
    ASSERT_TRUE(run.succeeded());

    // 250 MHz is a period of 4 ns: the input's delay of 1.333 is a third of it, and the reset's
    // 2.000 is half.
    EXPECT_THAT(outputOf(run / "a b/$x[y]/Core.qsf"),
                AllOf(HasSubstr("DEVICE 10CX220YF780I5G\nFAMILY Cyclone 10\n"), HasSubstr("clock clk 4.000\n"),
                      HasSubstr("delay in_cmd_opcode 1.333 clk\n"), HasSubstr("delay reset 2.000 clk\n")));
    EXPECT_THAT(run.read("a b/$x[y]/clocks.sdc"), testing::Not(HasSubstr("#")));
    EXPECT_THAT(outputOf(run / "a b/$x[y]/Core.tcl"), HasSubstr("vhdl all units.vhd Core\nexported\n"));
    EXPECT_THAT(outputOf(run / "c d/$t[b]/modelsim_TB_Core_fuzzing.do"), HasSubstr("simulated TB_Core_fuzzing\n"));
}

TEST(ToolFiles, VivadoGetsTheMappedCoreItsTestbenchesAndTheConfiguredClock) {
    const GeneratorRun run(configuration("xilinx_vivado", "xilinx"));
    ASSERT_TRUE(run.succeeded());

    // EndsWith pins the order as well as the content: the core comes before the testbenches that
    // use it, and nothing may follow the clock.
    EXPECT_THAT(outputOf(run / "a b/$x[y]/vivado.tcl"),
                testing::EndsWith(
                    "vhdl Core.vhd Core\nvhdl TB_Core_fuzzing.vhd Core\ndata TB_Core_fuzzing.testvectors\n"
                    "vhdl TB_Core_demonstration.vhd Core\nread constraints.xdc\nread clocks.xdc\nclock clk 4.000\n"));
}

/// A family of a vendor's devices, each a test of its own: one run and its tool's scripts take a while.
struct Family {
    const char* vendor;
    const char* name;
};

// Each Family in the list at the end becomes one test, so a failure names its family and the
// others still run.
class EveryFamily : public testing::TestWithParam<Family> {};

TEST_P(EveryFamily, AShellWithNothingButTheVendorsCommandsReadsEveryFileOfIt) {
    // The constraint files are in this set but not in SCRIPTS: they are not run on their own, so a
    // script has to read them.
    const std::set<std::string> TCL = {".sdc", ".xdc", ".tcl", ".qsf", ".qpf", ".do"};
    const std::set<std::string> SCRIPTS = {".tcl", ".qsf", ".qpf", ".do"};
    const auto [vendor, family] = GetParam();
    // The string_view makes this compare the text; two plain char pointers would compare
    // addresses.
    const bool isIntel = vendor == std::string_view("intel");
    const GeneratorRun run(configuration(isIntel ? "intel_quartus" : "xilinx_vivado", vendor, {}, family));
    ASSERT_TRUE(run.succeeded());

    // Starts with every Tcl file, the scripts included, and loses each that a "read" line names.
    // What is left was written but reported by no script.
    std::set<std::string> unread;
    std::string facts;
    for (const std::filesystem::path file : run.writtenFiles()) {
        if (TCL.contains(file.extension()))
            unread.insert(file.filename());
        if (SCRIPTS.contains(file.extension()))
            facts += outputOf(run / file);
    }
    // The lines are searched after all scripts have run, as a script may read a file that the list
    // of written files has later. "read clocks.xdc" without its first five characters is the bare
    // name that unread holds.
    std::istringstream lines(facts);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("read "))
            unread.erase(line.substr(5));
    EXPECT_THAT(unread, testing::IsEmpty());
    if (isIntel) {
        // The line breaks on both sides make the whole line match, so that a longer family name
        // cannot pass for this one.
        EXPECT_THAT(facts, HasSubstr("\nFAMILY " + std::string(family) + '\n'));
    }
}

INSTANTIATE_TEST_SUITE_P(ToolFiles, EveryFamily,
                         testing::Values(Family{"intel", "Cyclone 10"}, Family{"intel", "Arria 10"},
                                         Family{"intel", "Stratix 10"}, Family{"intel", "MAX 10"},
                                         Family{"intel", "Agilex"}, Family{"xilinx", "Zynq7"},
                                         Family{"xilinx", "Kintex Ultrascale"}, Family{"xilinx", "Virtex Ultrascale"}),
                         [](const testing::TestParamInfo<Family>& info) {
                             // GoogleTest wants test names of letters and digits that differ from
                             // each other, so "Cyclone 10" becomes Cyclone10. The vendor is not
                             // part of it: a family of the same name from a second vendor would
                             // clash.
                             std::string name;
                             for (const char* at = info.param.name; *at; ++at)
                                 if (std::isalnum(static_cast<unsigned char>(*at)))
                                     name += *at;
                             return name;
                         });

TEST(ToolFiles, EachToolThatTheErrorNamesWritesItsOwnFilesAndNoOtherNameIsOne) {
    // The name differs from ghdl in its capital alone, so this also shows that case counts.
    const GeneratorRun wrong("synthesis_tool: Ghdl");
    EXPECT_EQ(wrong.result().err, "error: Invalid synthesis tool: Ghdl: config value 'synthesis_tool' (line 1) must be "
                                  "none, ghdl, intel_quartus or xilinx_vivado\n");
    // Nothing but the VHDL asks for a tool.
    EXPECT_TRUE(GeneratorRun("synthesis_tool: Ghdl\nvhdl: {disable: true}").succeeded());

    // The lists are compared in order, capitals before small letters. With no fuzzing batches,
    // Quartus gets a ModelSim script for the demonstration alone.
    const std::pair<std::string, std::vector<std::string>> tools[] = {
        {"none", {"files.txt"}},
        {"ghdl", {"ghdl.sh"}},
        {"intel_quartus",
         {"Core.qpf", "Core.qsf", "Core.tcl", "clocks.sdc", "constraints.sdc", "modelsim_TB_Core_demonstration.do"}},
        {"xilinx_vivado", {"clocks.xdc", "constraints.xdc", "vivado.tcl"}},
    };
    for (const auto& [tool, expected] : tools) {
        const GeneratorRun run("synthesis_tool: " + tool +
                               "\nvhdl: {library: Core, path: out/core.vhd, instantiation_template_vhdl: 'no'}\n"
                               "fuzzing_test: {num_batches: 0}\ndoc: {disable: true}\nwaveforms: {disable: true}");
        ASSERT_TRUE(run.succeeded()) << tool;
        std::vector<std::string> files;
        // The VHDL files are skipped, as they are not the tool's own. A file written outside out
        // would show as "../name" and fail the comparison.
        for (const std::string& file : run.writtenFiles())
            if (!file.ends_with(".vhd"))
                files.push_back(std::filesystem::path(file).lexically_relative("out"));
        EXPECT_EQ(files, expected) << tool;
    }
}

TEST(ToolFiles, BesideOneFileInTheWorkingDirectoryAreNamedAsTheConfigurationNamesThem) {
    // No tool is set, so 'none' applies, and its files.txt meets the template of the same name.
    // Neither path has a directory, and the message must not add one.
    const GeneratorRun run("vhdl: {path: core.vhd, instantiation_template_vhdl: files.txt}\n"
                           "fuzzing_test: {num_batches: 0}");
    EXPECT_TRUE(run.failedWith("synthesis_tool 'none' (its file 'files.txt') and vhdl/instantiation_template_vhdl "
                               "'files.txt' are the same file"));
}

} // namespace
} // namespace tsvl::test
