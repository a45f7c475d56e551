/*
 * Exports small circuits and checks the text files that go with the VHDL: the source list, the
 * clocks and the path constraints. ConstrainedPath builds and postprocesses its circuit while it
 * is constructed, so a test changes attributes on its path node and then exports into a temporary
 * directory. The last two tests need no export and call the tool's placeholder and attribute
 * functions directly.
 */
#include "support/Errors.h"
#include "support/Files.h"
#include "tsvl/export/DefaultSynthesisTool.h"
#include "tsvl/export/vhdl/VHDLExport.h"
#include "tsvl/hlim/support/GraphBuilder.h"
#include "tsvl/hlim/supportNodes/Node_PathAttributes.h"
#include "tsvl/postprocessing/DefaultPostprocessing.h"
#include "tsvl/scl/synthesisTools/GHDL.h"
#include "tsvl/simulation/ReferenceSimulator.h"

#include <gmock/gmock.h>

#include <sstream>

namespace tsvl::test {
namespace {

using namespace hlim;

/// Two registers in a row, the second inside the entity "inner", with a constraint on the path between them.
struct ConstrainedPath : GraphBuilder {
    Node_PathAttributes* path = create<Node_PathAttributes>();

    // The group changes between the two registers, so the start is named from the top as s_start
    // and the end through the instance as inner0/s_finish. The path node is made by its member
    // initializer, before "inner" exists, and therefore has to be moved there. The group goes back
    // to the root before the output pin is made.
    explicit ConstrainedPath(ClockRational frequency = 300'000'000) {
        Clock* clk = circuit.createClock<RootClock>("clk", frequency);
        const NodePort start = signal(reg(clk, inputBit()), "start");
        NodeGroup* const root = group;
        root->setName("top");
        group = root->addChildNodeGroup(NodeGroup::ENTITY);
        group->setName("inner");
        const NodePort end = signal(reg(clk, start), "finish");
        const NodePort result = logic(Node_Logic::NOT, end);
        path->moveToGroup(group);
        path->connectStart(start);
        path->connectEnd(end);
        group = root;
        output(result);
        circuit.postprocess(DefaultPostprocessing());
    }
};

TEST(DefaultSynthesisTool, ListsSourcesClocksAndConstraints) {
    ConstrainedPath design;
    design.path->getAttribs().falsePath = true;
    design.path->getAttribs().multiCycle = 2;
    // "$src" stands twice to show that every occurrence is replaced. The "intel" entry must leave
    // no trace in the constraints file, because this export uses the default tool.
    design.path->getAttribs().userDefinedVendorAttributes = {{"all", {{"cut $src $end $src", {}}}},
                                                             {"intel", {{"other", {}}}}};
    const TempDir directory;
    sim::ReferenceSimulator simulator;
    vhdl::VHDLExport(directory.path(), directory / "tb")
        .setProjectFilename("files.txt")
        .setStandAloneProjectFilename("same.txt")
        .setClocksFilename("clocks.txt")
        .setConstraintsFilename("paths.txt")
        .addTestbenchRecorder(simulator, "long_run", false)
        .addTestbenchRecorder(simulator, "demo", true)
        .exportCircuit(design.circuit);

    EXPECT_EQ(readFile(directory / "files.txt"), R"(# List of source files in dependency order:
TesvelHelperPackage.vhd
inner.vhd
top.vhd
# testbench files:
## testbench long_run:
"long_run.vhd"
## testbench demo:
"demo.vhd"
# List of constraints:
paths.txt
clocks.txt
)");
    EXPECT_EQ(readFile(directory / "same.txt"), readFile(directory / "files.txt"));
    // 300 MHz gives 1000 / 300 = 3.333... ns, printed with three decimals.
    EXPECT_EQ(readFile(directory / "clocks.txt"), "# List of clocks:\nclock: clk period 3.333 ns\n");
    EXPECT_EQ(readFile(directory / "paths.txt"), R"(# List of constraints:
false path: s_start --- inner0/s_finish
multi cycle(2): s_start --- inner0/s_finish
cut s_start inner0/s_finish s_start)");
}

TEST(DefaultSynthesisTool, ComputesPeriodsWithoutOverflow) {
    // About 10^18 / (25 * 10^9) = 40 MHz, thus 25 ns. The fraction cannot be reduced, and its
    // denominator times 10^9 is 2.5 * 10^19, more than the 1.8 * 10^19 that 64 bits hold.
    ConstrainedPath design({1'000'000'000'000'000'001, 25'000'000'000});
    const TempDir directory;
    vhdl::VHDLExport(directory.path()).setClocksFilename("clocks.txt").exportCircuit(design.circuit);
    EXPECT_THAT(readFile(directory / "clocks.txt"), testing::HasSubstr("period 25.000 ns"));
}

TEST(DefaultSynthesisTool, ReportsPathsWithoutSignalsAndFailedWrites) {
    ConstrainedPath design;
    const TempDir directory;
    const auto write = [&](const std::string& filename) {
        vhdl::VHDLExport(directory.path()).setConstraintsFilename(filename).exportCircuit(design.circuit);
    };
    // On Linux, /dev/full can be opened but refuses the data written to it, so the error has to
    // come from checking the write, and it has to name the file.
    std::filesystem::create_symlink("/dev/full", directory / "full.txt");
    EXPECT_ERROR(std::runtime_error, "full.txt", write("full.txt"));

    // The lambda holds the design by reference, so its next call exports the path without an end.
    // The write test comes first because it needs a complete path.
    design.path->disconnectEnd();
    EXPECT_ERROR(utils::InternalError, "Path attribute with unconnected end node", write("paths.txt"));
}

TEST(SynthesisTool, ReplacesPlaceholdersInOnePass) {
    struct Tool : DefaultSynthesisTool {
        using SynthesisTool::replacePathPlaceholders;
    };
    PathAttributes attributes;
    // The start's text itself contains "$end". A second pass would turn that into "$src"; in one
    // pass the inserted text stays as it is, and so do the lone dollar signs at both ends.
    attributes.userDefinedVendorAttributes["all"] = {{"$$src>$end$", {}}};
    std::ostringstream text;
    Tool().replacePathPlaceholders(text, attributes, "$src$end", "$src");
    EXPECT_EQ(text.str(), "$$src$end>$src$");
}

TEST(SynthesisTool, LetsTheFirstAttributeOfANameWin) {
    SignalAttributes attributes;
    attributes.userDefinedVendorAttributes = {{"all", {{"own", {"t", "all"}}, {"shared", {"t", "all"}}}},
                                              {"ghdl", {{"shared", {"t", "ghdl"}}, {"special", {"t", "ghdl"}}}},
                                              {"intel", {{"foreign", {"t", "intel"}}}}};
    // "own" is already resolved and keeps the tool's value. "shared" is taken from "all" before
    // "ghdl" is looked at, and "intel" is passed over.
    ResolvedAttributes resolved{{"own", {"t", "tool"}}};
    GHDL().resolveSignalAttributes(attributes, resolved);
    EXPECT_EQ(resolved,
              (ResolvedAttributes{{"own", {"t", "tool"}}, {"shared", {"t", "all"}}, {"special", {"t", "ghdl"}}}));
}

} // namespace
} // namespace tsvl::test
