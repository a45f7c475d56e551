/*
 * Checks the Graphviz drawings of circuits in two forms: a detailed one with every node, and a
 * merged one that collapses the logic between registers and memories into areas. SmallGraph builds
 * the circuits, and node creation goes into whatever `g.group` points to at that moment. Two tests
 * compare the complete text of a drawing, so a change of numbering, weights or labels shows up
 * there. The last test runs real Graphviz on names full of special characters.
 */
#include "tsvl/hlim/dot/DotExport.h"

#include "support/Command.h"
#include "support/Errors.h"
#include "support/Files.h"
#include "tsvl/hlim/SignalDelay.h"
#include "tsvl/hlim/support/SmallGraph.h"

#include <gmock/gmock.h>

using namespace tsvl;
using namespace tsvl::hlim;
using namespace tsvl::test;
using testing::HasSubstr;

namespace {

/// Fails the test unless Graphviz takes the file without a complaint.
std::string renderSvg(const std::filesystem::path& file) {
    // An absolute path starts with a slash, so a file name that begins with '-' is not taken for
    // an option.
    const CommandResult result = runCommand({"dot", "-Tsvg", absolute(file)});
    EXPECT_EQ(result.exitCode, 0) << file;
    // Warnings count as failures too, even if the exit code is 0.
    EXPECT_EQ(result.err, "") << file;
    return result.out;
}

} // namespace

TEST(DotExport, DetailedDrawingShowsGroupsNodesAndEdges) {
    const TempDir dir;
    SmallGraph g;
    // The lengths 29 and 30 lie on both sides of the limit for names: the gate's 30 characters are
    // drawn as "[zip]", while the output pin keeps its 30.
    auto* in = g.input(std::string(29, 'a'));
    auto* gate = g.gate(std::string(30, 'b'), in);
    // From here on new nodes go into the inner group, so only the register is drawn in cluster_1.
    g.group = g.group->addChildNodeGroup(NodeGroup::AREA);
    g.group->setName("inner");
    auto* reg = g.reg("r", gate);
    reg->addFlags(Node_Register::ALLOW_RETIMING_BACKWARD);
    g.connect(in, reg, Node_Register::RESET_VALUE);
    // Without a group, the output pin is drawn outside both clusters.
    g.group = nullptr;
    g.output(std::string(30, 'c'), reg);

    DotExport(dir / "all.dot")(g.circuit);
    // The number in a box's name counts in drawing order, with inner groups first, while the
    // number in its label is the node's id. The register is therefore node_0 with id 2. Its flag
    // for backward retiming appears as "[B]".
    EXPECT_EQ(readFile(dir / "all.dot"), R"dot(digraph G {
subgraph cluster_0{
 label="";
 color=blue;
subgraph cluster_1{
 label="inner0";
 color=black; style=filled; fillcolor=azure; )dot"
                                         R"dot(
node_0[label="r - 2 - Register[B]" shape="box" style="filled" fillcolor="#a0a0ff"];
}
node_1[label="aaaaaaaaaaaaaaaaaaaaaaaaaaaaa - 0 - ioPin" shape="house"];
node_2[label="[zip] - 1 - and" shape="box" style="filled" fillcolor="#ffffa0"];
}
node_3[label="cccccccccccccccccccccccccccccc - 3 - ioPin" shape="house"];
node_1 -> node_2 [ weight=14428 label="BOOL"];
node_2 -> node_0 [ weight=145 label="BOOL"];
node_1 -> node_0 [ weight=92 label="BOOL (reset)"];
node_0 -> node_3 [ style="dashed" weight=145 label="BOOL"];
}
)dot");

    SignalDelay delays;
    delays.compute(Subnet::all(g.circuit));
    delays.getDelay({in, 0})[0] = 16;
    delays.getDelay({gate, 0})[0] = 100;
    // The subnet leaves out the output pin, so only node_0 to node_2 may appear.
    DotExport(dir / "delays.dot")(g.circuit, ConstSubnet().add(in).add(gate).add(reg), delays);
    const std::string coloured = readFile(dir / "delays.dot");
    EXPECT_THAT(coloured, HasSubstr(R"( color="#00007f" label="BOOL 16.000000"];)"));
    EXPECT_THAT(coloured, HasSubstr(R"( color="#ff0000" label="BOOL 100.000000"];)"));
    EXPECT_THAT(coloured, Not(HasSubstr("node_3")));

    // The path is a directory and thus can't be opened for writing.
    EXPECT_ERROR(std::runtime_error, "Could not open file!", DotExport(dir.path())(g.circuit));
}

TEST(DotExport, MergedDrawingJoinsTheLogicBetweenStorage) {
    const TempDir dir;
    SmallGraph g;
    g.group = g.group->addChildNodeGroup(NodeGroup::ENTITY);
    g.group->setName("core");
    auto* first = g.reg("first", g.signal("in", g.input("pin")));
    auto* second = g.reg("second", g.signal("mid", first));
    // This flag is what turns the second register's label into "BOOL[M]".
    second->addFlags(Node_Register::IS_BOUND_TO_MEMORY);
    g.memoryPort("port", g.gate("gate", g.signal("address", second)), "table");

    DotExport drawing(dir / "merged.dot");
    // Must be set before the drawing is made by the call below.
    drawing.mergeCombinational();
    drawing(g.circuit);
    // Both registers and the memory keep boxes of their own. The signal "mid" has only registers
    // at its ends, so it forms no area and appears just in the label of the edge between them.
    EXPECT_EQ(readFile(dir / "merged.dot"), R"dot(digraph G {
node_0[label="Area_0\ncore0 : core\nio-pin: pin\n" shape="box"];
node_1[label="Area_1\ncore0 : core\n" shape="box"];
node_2[label="Memory table\ncore0 : core\n" shape="box" style="filled" fillcolor="beige"];
node_3[label="Register BOOL[]" shape="box" style="filled" fillcolor="#a0a0ff"];
node_4[label="Register BOOL[M]" shape="box" style="filled" fillcolor="#a0a0ff"];
node_0 -> node_3 [ label="in_2" weight=1];
node_1 -> node_2 [ label="memory dependency" weight=1];
node_2 -> node_1 [ label="memory dependency" weight=1];
node_3 -> node_4 [ label="in_delayed1\nmid_2" weight=1000];
node_4 -> node_1 [ label="mid_delayed1\n" weight=1];
}
)dot");
    // Each area also gets a drawing of its own beside the merged file; area 1 holds the logic
    // between the second register and the memory.
    EXPECT_THAT(readFile(dir / "area_1.svg"),
                AllOf(HasSubstr(">address "), HasSubstr(">gate "), Not(HasSubstr(">mid "))));
}

TEST(DotExport, GraphvizAcceptsHostileNamesPathsAndLoops) {
    // The relative file names below land in this directory, as would anything that a shell created
    // from them.
    const TempWorkingDir dir;
    SmallGraph g;
    // Combines a quote and bracket that could end a label, an edge, Graphviz's escape \N, an HTML
    // entity, a line break, a control character and a final backslash that could escape the
    // closing quote.
    const std::string hostile = "\"]; x -> y \\N&lt;\n\x01\\";
    g.group = g.group->addChildNodeGroup(NodeGroup::SFU);
    g.group->setName(hostile);
    auto* loop = g.signal(hostile);
    // Closes a loop of two signals without any logic or register in it; the gate below feeds its
    // own second input.
    g.connect(g.signal(hostile, loop), loop);
    auto* gate = g.gate(hostile, loop);
    g.connect(gate, gate, 1);
    g.output(hostile, g.reg(hostile, g.signal(hostile, g.memoryPort(hostile, gate, hostile))));
    g.group = nullptr;
    g.signal(std::string(20000, 'n'));

    // If this name went through a shell unquoted, the command in it would create the file that the
    // last check looks for.
    const std::string stem = "-o $(touch planted); 'x";
    visualize(g.circuit, stem);
    DotExport("merged.dot").writeMergedDotFile(g.circuit, ConstSubnet::all(g.circuit));

    // The SVG must show the name literally: \N is not replaced by a node name, and the ampersand
    // of "&lt;" is escaped itself.
    const std::string drawn = R"(&quot;]; x &#45;&gt; y \N&amp;lt;)";
    for (const std::string& file : {stem + ".dot", std::string("merged.dot"), std::string("area_0.dot")})
        EXPECT_THAT(renderSvg(file), HasSubstr(drawn)) << file;
    EXPECT_THAT(readFile(stem + ".svg"), HasSubstr(drawn));
    EXPECT_FALSE(exists(dir / "planted"));
}
