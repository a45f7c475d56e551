/*
 * Exports a tiny inverter and checks the shell script that analyses, elaborates and runs its
 * testbenches with GHDL. Every test builds a circuit, hands it to GhdlReplay, which writes the
 * files, and then reads, alters or runs them. Altering the exported VHDL or test vectors shows
 * that the script reports failures instead of passing whatever it is given.
 */
#include "tsvl/export/support/GhdlReplay.h"
#include "tsvl/files/OutputFile.h"
#include "tsvl/hlim/support/GraphBuilder.h"
#include "tsvl/postprocessing/DefaultPostprocessing.h"

#include <gmock/gmock.h>

namespace tsvl::test {
namespace {

// Three input bits, inverted, in a group named "top", which is why the scripts and replacements
// below refer to top.vhd and ENTITY top. It has no registers and so no clock.
struct Inverter : GraphBuilder {
    Inverter() {
        group->setName("top");
        output(logic(hlim::Node_Logic::NOT, input(3)));
        circuit.postprocess(hlim::DefaultPostprocessing());
    }
};

TEST(GHDL, WritesOneScriptThatRunsEveryTestbench) {
    Inverter design;
    const auto configure = [](vhdl::VHDLExport& vhdlExport) {
        vhdlExport.setLibrary("Core").setClocksFilename("clocks.xdc");
    };
    const GhdlReplay replay(design.circuit,
                            {.destination = "vhdl/", .testbenchDestination = "vhdl/", .configure = configure});
    const std::string script = readFile(replay.testbenchFile("ghdl.sh"));
    EXPECT_THAT(script, testing::StartsWith("set -e\n"));
    // The comparison starts at the first analysis command, whose leading newline matches the one
    // that opens the raw string. Lines between "set -e" and that command are not compared.
    EXPECT_EQ(script.substr(script.find("\nghdl -a ")), R"(
ghdl -a --std=08 --ieee=synopsys -frelaxed --work=Core "./TesvelHelperPackage.vhd"
ghdl -a --std=08 --ieee=synopsys -frelaxed --work=Core "./top.vhd"
ghdl -a --std=08 --ieee=synopsys -frelaxed --work=Core "TB_file.vhd"
ghdl -e --std=08 --ieee=synopsys -frelaxed --work=Core TB_file
ghdl -r --std=08 --work=Core TB_file --ieee-asserts=disable --vcd=TB_file_signals.vcd --wave=TB_file_signals.ghw
ghdl -a --std=08 --ieee=synopsys -frelaxed --work=Core "TB_inline.vhd"
ghdl -e --std=08 --ieee=synopsys -frelaxed --work=Core TB_inline
ghdl -r --std=08 --work=Core TB_inline --ieee-asserts=disable --vcd=TB_inline_signals.vcd --wave=TB_inline_signals.ghw
)");
    // A clocks file was named above, but a design without a clock has nothing to put in it, so
    // none may appear.
    EXPECT_FALSE(exists(replay.testbenchFile("clocks.xdc")));
    EXPECT_TRUE(replay.passes());
    EXPECT_TRUE(replay.synthesizes());

    // The testbench that still passes runs last, and must not hide the failure.
    GhdlReplay::tamper(replay.testbenchFile("TB_file.testvectors"), "CHECK\nout0", "CHECK\nin0");
    EXPECT_FALSE(replay.passes());
}

TEST(GHDL, FailsADesignThatNeverSettles) {
    Inverter design;
    const GhdlReplay replay(design.circuit);
    // Waiting for 0 ns resumes the process in the next delta cycle, so simulated time never
    // advances. The run ends when GHDL reaches its limit on delta cycles, and the script has to
    // pass that on as an exit code.
    replay.tamper("END impl;", "PROCESS BEGIN WAIT FOR 0 ns; END PROCESS;\nEND impl;");
    const CommandResult result = runCommand({"sh", "ghdl.sh"}, replay.testbenchFile(""));
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_THAT(result.output(), testing::HasSubstr("--stop-delta"));
}

TEST(GHDL, FindsTheDesignBehindHostilePaths) {
    // Pairs of design and testbench directories. An expanded command substitution would leave a
    // file named "pwned". In the last two pairs the design lies below the testbenches, so its
    // relative path begins with "--help" or "@list" and needs a "./" in front to be taken as a
    // file.
    const std::pair<const char*, const char*> layouts[] = {{"a b/$(touch pwned) `touch pwned` $HOME \\ '", "t b"},
                                                           {"out/$x;y.vhd", "deep/er"},
                                                           {"tb/--help", "tb"},
                                                           {"tb/@list", "tb"}};
    for (const auto& [destination, testbenches] : layouts) {
        Inverter design;
        const GhdlReplay replay(design.circuit, {.destination = destination, .testbenchDestination = testbenches});
        EXPECT_TRUE(replay.passes()) << destination;
        EXPECT_FALSE(exists(replay.testbenchFile("pwned")));
    }

    // GHDL's own library file cannot hold a double quote, so this one is not run.
    Inverter design;
    const GhdlReplay replay(design.circuit, {.destination = "a\"b"});
    // Inside double quotes the shell ends the word at a bare quote, so the script must carry a
    // backslash before it.
    EXPECT_THAT(readFile(replay.testbenchFile("ghdl.sh")), testing::HasSubstr(R"( "../a\"b/top.vhd")"));
}

TEST(GHDL, FindsLibrariesThatWereAnalysedBeforehand) {
    const TempDir models;
    utils::writeFile(models / "parts.vhd", "package parts is end;\n");
    Inverter design;
    const GhdlReplay without(design.circuit);
    const GhdlReplay with(design.circuit, {.libraries = {{"vendor", {models / "parts.vhd"}}}});
    // Both exports get the same library clause. The one without the library must fail, which
    // proves that the clause is really resolved in the other.
    for (const GhdlReplay* replay : {&without, &with})
        replay->tamper("ENTITY top", "LIBRARY vendor; USE vendor.parts.all;\nENTITY top");
    EXPECT_FALSE(without.passes());
    EXPECT_TRUE(with.passes());
}

} // namespace
} // namespace tsvl::test
