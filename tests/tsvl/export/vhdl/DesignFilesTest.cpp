/*
 * Exports circuits as VHDL and judges the result by its literal text, by GHDL's analysis and by
 * small handwritten testbenches that run the exported entity. The DesignFiles fixture holds a
 * graph builder and an export into a single file. A test builds nodes in the builder's current
 * group, exports, and calls runTestbench where behaviour matters, which analyses the design.vhd
 * written before. The tests at the end deal with destination paths and with the errors raised for
 * designs or settings that cannot be exported.
 */
#include "support/Command.h"
#include "support/Errors.h"
#include "support/Files.h"
#include "tsvl/export/vhdl/AST.h"
#include "tsvl/export/vhdl/Entity.h"
#include "tsvl/export/vhdl/VHDLExport.h"
#include "tsvl/files/OutputFile.h"
#include "tsvl/hlim/coreNodes/Node_Pin.h"
#include "tsvl/hlim/support/GraphBuilder.h"
#include "tsvl/hlim/supportNodes/Node_Attributes.h"
#include "tsvl/hlim/supportNodes/Node_ExportOverride.h"
#include "tsvl/hlim/supportNodes/Node_External.h"
#include "tsvl/hlim/supportNodes/Node_Memory.h"
#include "tsvl/postprocessing/DefaultPostprocessing.h"
#include "tsvl/state/support/StateText.h"

#include <gmock/gmock.h>

namespace tsvl::vhdl {
namespace {

using namespace hlim;
using testing::ElementsAre;
using testing::HasSubstr;
using ResetType = RegisterAttributes::ResetType;

// Model of the cell that DelayPrimitive instantiates, so its library, entity, port and generic
// names have to agree with that class. R acts at once and without a clock edge: while it is '1', Q
// shows INIT. Otherwise Q takes D at a rising edge and keeps its value in between.
constexpr std::string_view DELAY_PRIMITIVE = R"(
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;
ENTITY DELAY IS
    GENERIC (INIT : STD_LOGIC_VECTOR(3 downto 0));
    PORT (C, R : IN STD_LOGIC; D : IN STD_LOGIC_VECTOR(3 downto 0); Q : OUT STD_LOGIC_VECTOR(3 downto 0));
END;
ARCHITECTURE model OF DELAY IS
BEGIN
    Q <= INIT WHEN R = '1' ELSE D WHEN rising_edge(C);
END;
)";

// An external node with one clock, one 4-bit input and one 4-bit output, exported as an instance
// of cells.DELAY. Tests that only look at the exported text can use it without the VHDL model.
class DelayPrimitive : public Node_External {
public:
    DelayPrimitive(Clock* clock, NodePort data) {
        setName("DELAY");
        m_isEntity = true;
        m_libraryName = "cells";
        // The inner quotes belong to the VHDL literal, because the parameter's text goes into the
        // generic map as it stands.
        m_genericParameters["INIT"] = "\"1001\"";
        m_clockPortNames = {"C"};
        m_resetPortNames = {"R"};
        // Each resize creates slot 0 before the following call fills it.
        resizeClocks(1);
        attachClock(clock, 0);
        resizeInputs(1);
        connectInput(0, data);
        resizeOutputs(1);
        setOutputConnectionType(0, {ConnectionType::BITVEC, 4});
    }

    std::string getTypeName() const override { return "DELAY"; }
    std::string getInputName(size_t) const override { return "D"; }
    std::string getOutputName(size_t) const override { return "Q"; }
    std::unique_ptr<BaseNode> cloneUnconnected() const override { return nullptr; }
};

class DesignFiles : public testing::Test {
protected:
    // runTestbench instantiates work.top, so the root group needs this name.
    DesignFiles() { g.group->setName("top"); }

    // Also makes the new group the current one, so the nodes made next belong to it. Calls can be
    // nested to go deeper, while the way back is an assignment to g.group.
    NodeGroup* enter(NodeGroup* parent, NodeGroup::GroupType type, const std::string& name) {
        g.group = parent->addChildNodeGroup(type);
        g.group->setName(name);
        return g.group;
    }

    // Works with the fixture's own export, whose destination is one file. Tests that export into a
    // directory use a VHDLExport of their own.
    std::string exportText() {
        vhdl.exportCircuit(g.circuit);
        return test::readFile(dir / "design.vhd");
    }

    /// Runs a GHDL command in the test's directory.
    testing::AssertionResult ghdl(const std::string& command, const std::vector<std::string>& arguments) {
        // The runs share the test's directory, where GHDL remembers the units it has analysed.
        // That is why a later command can refer to units of an earlier one.
        std::vector<std::string> line{"ghdl", command, "--std=08"};
        line.insert(line.end(), arguments.begin(), arguments.end());
        const test::CommandResult result = test::runCommand(line, dir.path());
        return result.exitCode == 0 ? testing::AssertionSuccess() : testing::AssertionFailure() << result.output();
    }

    /// Runs `process`, the statements of a testbench that has a signal for each port in `signals` and a running clock.
    testing::AssertionResult runTestbench(const std::string& signals, const std::string& portMap,
                                          const std::string& process) {
        // The clock starts at '0' and toggles every 5 ns: it rises at 5, 15 and 25 ns and falls at
        // 10, 20 and 30 ns. Processes therefore check at falling edges, half a period after the
        // registers have changed. The design needs a port clk and at least one more, since the
        // port map continues after a comma. The clock never stops by itself, so std.env.finish has
        // to end the run.
        utils::writeFile(dir / "bench.vhd", R"(
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;
USE ieee.numeric_std.ALL;
ENTITY bench IS END;
ARCHITECTURE a OF bench IS
    SIGNAL clk : STD_LOGIC := '0';
)" + signals + R"(
BEGIN
    clk <= not clk AFTER 5 ns;
    dut : ENTITY work.top PORT MAP (clk => clk, )" +
                                                portMap +
                                                R"();
    PROCESS BEGIN
)" + process + R"(
        std.env.finish;
    END PROCESS;
END;
)");
        const testing::AssertionResult analysed = ghdl("-a", {"design.vhd", "bench.vhd"});
        // An ASSERT without a severity counts as an error, which GHDL would report without
        // stopping. The option turns it into a failed run.
        return analysed ? ghdl("--elab-run", {"bench", "--assert-level=error"}) : analysed;
    }

    // The order matters: the export's path is made from dir, and top is read from the builder.
    test::TempDir dir;
    test::GraphBuilder g;
    NodeGroup* const top = g.group;
    VHDLExport vhdl{dir / "design.vhd"};
};

// A counter from 0 to 9 that is reset to 5. It brings together a comment on the entity and on a
// signal, a named constant, a register with an enable and a second process.
TEST_F(DesignFiles, ReadAsExpected) {
    top->setComment("Counts.");
    Clock* clock = g.clock();
    const NodePort enable = g.inputBit("enable");
    // The counter feeds back into itself, so it starts as a signal without a driver. The call of
    // drive below closes the loop with the register, whose output is called s_count_2 because
    // s_count is taken.
    const NodePort count = g.undriven({ConnectionType::BITVEC, 4});
    count.node->setName("count");
    const NodePort limit = g.constant("1001");
    limit.node->setName("limit");
    // The first choice applies while the comparison is false and the second once it holds: 8 is
    // followed by 9, and 9 by 0.
    const NodePort next = g.mux(g.compare(Node_Compare::EQ, count, limit),
                                {g.arithmetic(Node_Arithmetic::ADD, count, g.constant("0001")), g.constant("0000")});
    next.node->setName("next");
    next.node->setComment("Wraps at the limit.");
    g.drive(count, g.reg(clock, next, g.constant("0101"), enable));
    // An area does not become an entity of its own. It shows up as the separate process
    // display_comb inside top.
    enter(top, NodeGroup::AREA, "display");
    // The first part of the concatenation takes the low bits. For a count of 1001 the slice is 100
    // and the output 0100, so 9 becomes 4.
    g.output(g.concat({g.slice(count, 1, 3), g.constant("0")}), "half");

    // Only the end of the file is compared, so the text in front of the entity's library clause is
    // left open.
    EXPECT_THAT(exportText(), testing::EndsWith("LIBRARY work;\nUSE work.TesvelHelperPackage.all;\n\n"
                                                "------------------------------------------------\n"
                                                "--  Entity: top\n"
                                                "-- Counts.\n"
                                                "------------------------------------------------\n\n"
                                                "ENTITY top IS \n"
                                                "    PORT(\n"
                                                "        clk : IN STD_LOGIC;\n"
                                                "        reset : IN STD_LOGIC;\n"
                                                "        enable : IN STD_LOGIC;\n"
                                                "        half : OUT STD_LOGIC_VECTOR(3 downto 0)\n"
                                                "    );\n"
                                                "END top;\n\n"
                                                "ARCHITECTURE impl OF top IS \n"
                                                "    SIGNAL s_enable : STD_LOGIC; \n"
                                                "    SIGNAL s_count : UNSIGNED(3 downto 0); \n"
                                                "    SIGNAL s_next : UNSIGNED(3 downto 0); \n"
                                                "    SIGNAL s_count_2 : UNSIGNED(3 downto 0) := \"0101\"; \n"
                                                "BEGIN\n"
                                                "    default_comb : PROCESS(all)\n"
                                                "        CONSTANT C_LIMIT : UNSIGNED(3 downto 0) := \"1001\"; \n"
                                                R"(    BEGIN
        s_enable <= enable;
        s_count <= s_count_2;

        -- Wraps at the limit.
        IF (s_count = C_LIMIT) THEN
            s_next <= "0000";
        ELSE
            s_next <= (s_count + "0001");
        END IF;
    END PROCESS;

    default_reg : PROCESS(clk)
    BEGIN
        IF (rising_edge(clk)) THEN
            IF (reset = '1') THEN
                s_count_2 <= "0101";
            ELSE
                IF (s_enable = '1') THEN
                    s_count_2 <= s_next;
                END IF;
            END IF;
        END IF;
    END PROCESS;

    display_comb : PROCESS(all)
    BEGIN
        half <= STD_LOGIC_VECTOR("0" & s_count(3 downto 1));
    END PROCESS;

END impl;
)"));
}

// The names collide on purpose. The input pin is called like the library and becomes Lib_2, and
// the entity "interface_package" has to give way to the package of that name and becomes
// interface_package_2.
TEST_F(DesignFiles, AnalyseInDependencyOrderWithPackageAndTemplate) {
    const NodePort in = g.input(8, "Lib");
    NodeGroup* outer = enter(top, NodeGroup::AREA, "outer");
    NodeGroup* unit = enter(enter(outer, NodeGroup::AREA, "nested"), NodeGroup::ENTITY, "interface_package");
    enter(unit, NodeGroup::ENTITY, "leaf");
    const NodePort inverted = g.logic(Node_Logic::NOT, in);
    // Holds nothing but a constant, so this entity has no input ports. It still has to be analysed
    // before top, which uses its output.
    enter(top, NodeGroup::ENTITY, "portless");
    const NodePort resetValue = g.signal(g.constant(3, 8));
    // Nothing reads this inverter, so the entity must be missing from the sorted list below.
    enter(top, NodeGroup::ENTITY, "unused");
    g.logic(Node_Logic::NOT, in);
    g.group = unit;
    // The register sits in the unit and reads the leaf's inverter, which makes the unit depend on
    // leaf. Its reset value comes from another entity and still has to be recognised as a
    // constant.
    const NodePort delayed = g.reg(g.clock(), inverted, resetValue);
    g.group = top;
    g.output(delayed);

    VHDLExport files(dir / "vhdl");
    files.setLibrary("Lib").setInstantiationTemplatePath(dir / "templates/inst.vhd");
    InterfacePackageContent& constants = files.getInterfacePackageContent();
    // 2147483647 is 2^31 - 1, the largest value accepted here; the error cases below try the next
    // one. The comment has two lines, and the second must not end up as VHDL code.
    constants.addNaturalConstant("LARGEST", 2147483647, "Two\nlines");
    constants.addBVecConstant("Code", "\"010\"", 3, "");
    // A vector without any bits must give a legal declaration too.
    constants.addBVecConstant("Nothing", "", 0, "");
    constants.addBitConstant("Flag", "'1'", "");
    files.exportCircuit(g.circuit);

    std::vector<std::string> order;
    for (const Entity* entity : files.getAST()->getDependencySortedEntities())
        order.push_back(entity->getName());
    EXPECT_THAT(order, ElementsAre("leaf", "interface_package_2", "portless", "top"));
    EXPECT_TRUE(files.getAST()->getRootEntity()->getInputs().empty());

    // The list of entities does not contain the packages. They go to the front, because a unit can
    // be analysed only after the packages it uses.
    order.insert(order.begin(), {"TesvelHelperPackage", "interface_package"});
    for (const std::string& name : order)
        ASSERT_TRUE(ghdl("-a", {"--work=Lib", "vhdl/" + name + ".vhd"}));
    std::vector<std::filesystem::path> planned;
    for (const auto& [kind, path] : files.plannedFiles())
        if (kind == VHDLExport::FileKind::DESIGN)
            planned.push_back(path);
    // Compares in both directions: each planned design file exists, and the directory holds
    // nothing else. GHDL runs one level higher, so its own library files do not get in the way.
    const std::filesystem::directory_iterator written(dir / "vhdl");
    EXPECT_THAT(planned, testing::UnorderedElementsAreArray(begin(written), end(written)));
    // The template is analysed outside the design's library and must find the entity through its
    // library name. Elaborating "example" then also checks that the ports fit.
    EXPECT_TRUE(ghdl("-a", {"templates/inst.vhd"}));
    EXPECT_TRUE(ghdl("-e", {"example"}));
    EXPECT_THAT(test::readFile(dir / "templates/inst.vhd"),
                HasSubstr("clk => clk,\n        reset => reset,\n        out0 => out0,\n        Lib_2 => Lib_2\n"));

    // The path leads from the inside out. The leaf's output is a local signal of the entity around
    // it, so the path starts at that entity's instance, passes the area "outer" and ends at the
    // root, which nobody instantiates and whose label is empty.
    std::vector<const BaseGrouping*> path;
    ASSERT_TRUE(files.getAST()->findLocalDeclaration(inverted, path));
    std::vector<std::string> labels;
    for (const BaseGrouping* grouping : path)
        labels.push_back(grouping->getInstanceName());
    EXPECT_THAT(labels, ElementsAre("interface_package0", "outer", ""));
}

TEST_F(DesignFiles, GiveARegisterItsInitialValueAndAttributesOnAPortToo) {
    // Without a reset, the declared initial value is the one way for the registers to get their
    // start value.
    Clock* clock = g.clock(ResetType::NONE);
    // Set on the clock, so it applies to both registers. The second one drives the unit's output
    // and carries the attribute on out_second, not on a local signal.
    clock->getRegAttribs().userDefinedVendorAttributes["all"]["keep"] = {"boolean", "true"};
    const NodePort in = g.input(4, "d");
    enter(top, NodeGroup::ENTITY, "unit");
    const NodePort first = g.reg(clock, in, g.constant("0011"));
    const NodePort second = g.reg(clock, first, g.constant("0110"));
    first.node->setName("first");
    second.node->setName("second");
    // The attribute is attached to a signal behind the register, but has to appear on the
    // register's own s_first.
    auto* attribute = g.create<Node_Attributes>();
    attribute->connectInput(g.signal(first));
    attribute->getAttribs().userDefinedVendorAttributes["all"]["fanout"] = {"integer", "4"};
    g.group = top;
    g.output(second, "q");

    const std::string text = exportText();
    EXPECT_THAT(text, HasSubstr("ATTRIBUTE keep of out_second : SIGNAL is true;"));
    EXPECT_THAT(text, HasSubstr("ATTRIBUTE keep of s_first : SIGNAL is true;"));
    EXPECT_THAT(text, HasSubstr("ATTRIBUTE fanout of s_first : SIGNAL is 4;"));
    // At 1 ns no edge has occurred, so q shows the second register's 0110. The edge at 5 ns moves
    // the first one's 0011 there, and the edge at 15 ns brings the input's 1111.
    EXPECT_TRUE(runTestbench("SIGNAL q : STD_LOGIC_VECTOR(3 downto 0);", "d => \"1111\", q => q", R"(
        WAIT FOR 1 ns;                ASSERT q = "0110";
        WAIT UNTIL falling_edge(clk); ASSERT q = "0011";
        WAIT UNTIL falling_edge(clk); ASSERT q = "1111";)"));
}

TEST_F(DesignFiles, InstantiateTheExportSideOfAnOverride) {
    Clock* clock = g.clock();
    const NodePort in = g.input(4, "cells");
    enter(top, NodeGroup::AREA, "delays");
    const NodePort first{g.create<DelayPrimitive>(clock, in), 0};
    auto* choice = g.create<Node_ExportOverride>();
    // The exporter has no VHDL for a rotation by a variable amount and throws, as the error cases
    // below show. The export can succeed only if it follows the override and leaves this side
    // alone.
    choice->connectInput(g.shift(Node_Shift::Direction(0), Node_Shift::ROTATE, in, in));
    // The override is the second of two cells in a row, so a value needs two rising edges from the
    // input to q.
    choice->connectOverride({g.create<DelayPrimitive>(clock, first), 0});
    g.output({choice, 0}, "q");

    EXPECT_THAT(exportText(), HasSubstr(R"(        DELAY :  entity cells.DELAY
         generic map (
            INIT => "1001"
        )
         port map (
            C => clk,
            R => reset,
            D => STD_LOGIC_VECTOR(s_cells),
)"));
    utils::writeFile(dir / "cells.vhd", DELAY_PRIMITIVE);
    // The cells have to be analysed first, because design.vhd names cells.DELAY directly and GHDL
    // looks it up during analysis.
    ASSERT_TRUE(ghdl("-a", {"--work=cells", "cells.vhd"}));
    // The reset ends at 10 ns. At 15 ns the first cell takes 0111 while the second takes the first
    // one's 1001, which is checked at 20 ns. The edge at 25 ns passes 0111 on to q, checked at 30
    // ns.
    EXPECT_TRUE(runTestbench("SIGNAL reset : STD_LOGIC := '1'; SIGNAL q : STD_LOGIC_VECTOR(3 downto 0);",
                             "reset => reset, cells_2 => \"0111\", q => q", R"(
        WAIT UNTIL falling_edge(clk); reset <= '0';
        WAIT UNTIL falling_edge(clk); ASSERT q = "1001";
        WAIT UNTIL falling_edge(clk); ASSERT q = "0111";)"));
}

/// Power-on values hide a broken reset from every recorded testbench, since the simulator resets only once.
class SecondReset : public DesignFiles,
                    public testing::WithParamInterface<std::tuple<ResetType, RegisterAttributes::Active, bool>> {};

// Fills a memory of eight words, resets it again and expects the initial zeros back, for each type
// and level of reset and for both sources of the initial content.
TEST_P(SecondReset, RestoresTheContentOfAMemory) {
    const auto [resetType, resetActive, fromNetwork] = GetParam();
    Clock* clock = g.clock(resetType);
    clock->getRegAttribs().resetActive = resetActive;
    Node_Memory* memory = g.memory(test::stateFromText(std::string(8 * 4, '0')));
    // The content is zero in both cases. Here it also comes from a constant network, 4 bits or one
    // word at a time.
    if (fromNetwork) {
        memory->setInitializationNetworkDataWidth(4);
        memory->connectInput(Node_Memory::Inputs::INITIALIZATION_DATA, g.constant("0000"));
    }
    const NodePort address = g.input(3, "address");
    const NodePort write = g.inputBit("store");
    g.output(g.readPort(memory, clock, address, 4), "q");
    g.writePort(memory, clock, address, g.constant("1111"), write, write);
    g.circuit.postprocess(DefaultPostprocessing());
    vhdl.exportCircuit(g.circuit);

    const std::string asserted = resetActive == RegisterAttributes::Active::HIGH ? "'1'" : "'0'";
    // The process works for both levels of the reset, because it starts with the asserted one and
    // then only inverts it. The clock knows for how many cycles the reset must be held, and the
    // bench counts that many falling edges.
    EXPECT_TRUE(runTestbench("CONSTANT CYCLES : natural := " + std::to_string(clock->getMinResetCycles()) +
                                 "; SIGNAL reset : STD_LOGIC := " + asserted + R"(;
        SIGNAL store : STD_LOGIC := '0';
        SIGNAL address : STD_LOGIC_VECTOR(2 downto 0) := "000";
        SIGNAL q : STD_LOGIC_VECTOR(3 downto 0);)",
                             "reset => reset, store => store, address => address, q => q", R"(
        FOR round IN 1 TO 2 LOOP
            FOR i IN 1 TO CYCLES LOOP WAIT UNTIL falling_edge(clk); END LOOP;
            reset <= not reset;
            store <= '1';
            FOR i IN 0 TO 7 LOOP
                address <= STD_LOGIC_VECTOR(to_unsigned(i, 3));
                WAIT FOR 1 ns;                ASSERT q = "0000";
                WAIT UNTIL falling_edge(clk); ASSERT q = "1111";
            END LOOP;
            store <= '0';
            reset <= not reset;
        END LOOP;)"));
}

INSTANTIATE_TEST_SUITE_P(EachKind, SecondReset,
                         testing::Combine(testing::Values(ResetType::SYNCHRONOUS, ResetType::ASYNCHRONOUS),
                                          testing::Values(RegisterAttributes::Active::HIGH,
                                                          RegisterAttributes::Active::LOW),
                                          testing::Bool()));

// Guards against output that grows faster than the circuit, and against recursion as deep as the
// circuit is long.
TEST_F(DesignFiles, StayInProportionToTheCircuit) {
    Clock* clock = g.clock();
    NodePort word = g.input(4);
    // The first instance is called DELAY and the next one DELAY_2, so the last of the 16,000 must
    // be DELAY_16000.
    for (size_t i = 0; i < 16'000; ++i)
        word = {g.create<DelayPrimitive>(clock, word), 0};
    g.output(word);

    // Unfolded in full, one chain would exhaust the stack, and the other would double with every gate.
    NodePort chain = g.inputBit();
    for (size_t i = 0; i < 30'000; ++i)
        chain = g.logic(Node_Logic::NOT, chain);
    // Each gate reads its predecessor twice. Written out as one expression without signals in
    // between, 100 gates would contain the start of the chain 2^100 times.
    for (size_t i = 0; i < 100; ++i)
        chain = g.logic(Node_Logic::NAND, chain, chain);
    g.output(chain);

    const std::string text = exportText();
    EXPECT_THAT(text, HasSubstr("DELAY_16000 : "));
    // The bound leaves 375 characters for each of the 16,000 instances, with the gates included in
    // that.
    EXPECT_LT(text.size(), 6'000'000u);
}

TEST(Destination, IsADirectoryOrTheFolderOfTheOneFile) {
    // A file extension on the last component makes the destination a single file, and its parent
    // is the folder. A trailing slash, a dot at the start of a name or a dot in a parent folder
    // does not count as one.
    const std::pair<std::filesystem::path, std::filesystem::path> cases[] = {
        {"vhdl/", "vhdl/"},
        {"vhdl", "vhdl"},
        {"out/.hidden", "out/.hidden"},
        {"a.b/c", "a.b/c"},
        {"out/core.vhd", "out"},
        {"core.vhd", ""},
        {"./core.vhd", "."},
        {"", ""},
        {"/abs/x/core.vhdl", "/abs/x"},
    };
    for (const auto& [destination, folder] : cases) {
        EXPECT_EQ(destinationFolder(destination), folder) << destination;
        // Constructing the export is enough to fix both folders. As nothing is exported, even the
        // absolute path leaves no files behind.
        const VHDLExport vhdl(destination);
        EXPECT_EQ(vhdl.getDestinationPath(), folder) << destination;
        EXPECT_EQ(vhdl.getTestbenchDestination(), folder) << destination;
    }
}

TEST(DesignFileErrors, NameWhatCannotBeExported) {
    using Builder = test::GraphBuilder;
    constexpr ConnectionType BIT{ConnectionType::BOOL, 1};
    // Each case pairs a part of the expected message with a function that spoils the builder or
    // the export. The expected errors have different types, so the loop matches std::exception and
    // relies on the message.
    const std::pair<const char*, std::function<void(Builder&, VHDLExport&)>> cases[] = {
        {"library name 'my lib'", [](Builder&, VHDLExport& vhdl) { vhdl.setLibrary("my lib"); }},
        {"library name 'Signal'", [](Builder&, VHDLExport& vhdl) { vhdl.setLibrary("Signal"); }},
        {"or is reserved or too long", [](Builder&, VHDLExport& vhdl) { vhdl.setLibrary(std::string(129, 'l')); }},
        {"2147483648 of HUGE",
         [](Builder&, VHDLExport& vhdl) {
             // 2^31, one more than the largest constant accepted.
             vhdl.getInterfacePackageContent().addNaturalConstant("HUGE", 1u << 31, "");
         }},
        {"name of the interface package could not be used",
         [](Builder&, VHDLExport& vhdl) {
             // VHDL does not distinguish upper and lower case, so this is the name of the helper
             // package and cannot be given away twice.
             vhdl.getInterfacePackageContent() = InterfacePackageContent("tesvelhelperpackage");
             vhdl.getInterfacePackageContent().addBitConstant("Flag", "'1'", "");
         }},
        {"Resets of registers must be constants",
         [](Builder& g, VHDLExport&) { g.output(g.reg(g.clock(), g.inputBit(), g.inputBit())); }},
        {"Loop detected!",
         [&](Builder& g, VHDLExport&) {
             // The loop consists of signals alone, with no logic in it. The next case has an
             // inverter in its loop and is reported with a different message.
             const NodePort loop = g.undriven(BIT);
             g.drive(loop, g.signal(loop));
             g.output(g.signal(loop));
         }},
        {"Cyclic dependency of signals detected!",
         [&](Builder& g, VHDLExport&) {
             const NodePort loop = g.undriven(BIT);
             g.drive(loop, g.logic(Node_Logic::NOT, loop));
             g.output(loop);
         }},
        {"Unhandled node type!",
         [](Builder& g, VHDLExport&) {
             g.output(g.shift(Node_Shift::Direction(0), Node_Shift::ROTATE, g.input(4), g.input(2)));
         }},
        {"is in no group",
         [](Builder& g, VHDLExport&) {
             const NodePort stray = g.constant("01");
             stray.node->moveToGroup(nullptr);
             g.output(stray);
         }},
        {"it->second.type == attrib.second.type Hint: Same attribute can't have different types! '",
         [](Builder& g, VHDLExport&) {
             // A single clock would be fine. The conflict arises because two registers in the same
             // entity need the attribute "keep" with different types.
             for (const char* type : {"boolean", "string"}) {
                 Clock* clock = g.clock();
                 clock->getRegAttribs().userDefinedVendorAttributes["all"]["keep"] = {type, "true"};
                 g.output(g.reg(clock, g.inputBit()));
             }
         }},
        {"design.vhd",
         [](Builder&, VHDLExport& vhdl) { std::filesystem::create_symlink("/dev/full", vhdl.getDestination()); }},
    };
    for (const auto& [message, spoil] : cases) {
        const test::TempDir dir;
        Builder g;
        VHDLExport vhdl(dir / "design.vhd");
        // Runs outside the expectation, so the setters have to accept the bad values without
        // complaint and the error has to come from exportCircuit.
        spoil(g, vhdl);
        EXPECT_ERROR(std::exception, message, vhdl.exportCircuit(g.circuit));
    }
}

// The clash has to be found among the planned names, before the first file is written. The missing
// directory proves that the export had not begun to write.
TEST(DesignFileErrors, ClashOfTwoFilesWritesNothing) {
    const test::TempDir dir;
    test::GraphBuilder g;
    VHDLExport vhdl(dir / "vhdl");
    vhdl.setProjectFilename("same.txt").setClocksFilename("same.txt");
    EXPECT_ERROR(utils::DesignError, "Two files of the export would be written to '" + (dir / "vhdl/same.txt").string(),
                 vhdl.exportCircuit(g.circuit));
    EXPECT_FALSE(std::filesystem::exists(dir / "vhdl"));
}

} // namespace
} // namespace tsvl::vhdl
