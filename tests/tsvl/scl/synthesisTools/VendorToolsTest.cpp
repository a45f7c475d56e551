/*
 * Checks the project, constraint and simulation scripts written for Vivado and Quartus, and the
 * attributes that the two tools put on signals, registers and memories. TwoClockDesign supplies
 * clocks, resets, a crossing and ports of every timing case; ToolExport writes it out with a
 * chosen tool and layout. The scripts are then run through runToolScript, whose output lists what
 * they read and set up. expectCaught damages sound files one fault at a time, to prove that such a
 * run notices mistakes.
 */
#include "support/Errors.h"
#include "tsvl/export/support/GhdlReplay.h"
#include "tsvl/files/OutputFile.h"
#include "tsvl/frontend/Area.h"
#include "tsvl/frontend/Attributes.h"
#include "tsvl/frontend/Clock.h"
#include "tsvl/frontend/DesignScope.h"
#include "tsvl/frontend/Operators.h"
#include "tsvl/frontend/Pin.h"
#include "tsvl/scl/support/ToolScript.h"
#include "tsvl/scl/synthesisTools/IntelQuartus.h"
#include "tsvl/scl/synthesisTools/Tcl.h"
#include "tsvl/scl/synthesisTools/XilinxVivado.h"
#include "tsvl/utils/Exceptions.h"

#include <gmock/gmock.h>

namespace tsvl::test {
namespace {

using testing::HasSubstr;
using testing::Not;
using Usage = hlim::RegisterAttributes::UsageType;

// Holds characters that are special to Tcl: space, dollar, brackets, an unbalanced brace, a quote,
// a backslash and a semicolon. The slash makes it two path components when it is used as a
// directory.
constexpr const char* HOSTILE_NAME = R"(a b/$x[y] {"\;)";

/// A clock of 100 MHz whose name VHDL reserves, one of 300 MHz, and a constrained path from a bit to a vector.
struct TwoClockDesign : DesignScope {
    explicit TwoClockDesign(hlim::PathAttributes path = falsePath()) {
        getRootScope().setName("top");
        // VHDL cannot use "signal" as an identifier, so the port is exported as signal_2, the name
        // that the expected constraints use.
        const Clock slow({.m_absoluteFrequency = 100'000'000, .m_name = "signal", .m_resetName = "clear"});
        // Three times 100 MHz gives 300 MHz, a period of 3.333 ns in the constraints. Asking for
        // the reset pin is what puts direct_reset on s_toggled.
        const Clock fast =
            slow.deriveClock({.m_frequencyMultiplier = 3, .m_name = "fast", .m_registerResetPinUsage = Usage::USE});
        const BVec data = InputPins(4_b).setName("data");
        // This input feeds a register of either clock, so no single clock can time it, while
        // "through" below reaches no register. The Quartus test expects a remark instead of a
        // delay for both.
        const Bit both = InputPin().setName("both");
        const Bit through = InputPin().setName("through");

        Bit start = slow(both, '0');
        start.setName("start");
        // There is no reset value here, unlike for "start", so the slow clock's reset port is
        // timed against s_start.
        BVec held = slow(data);
        held.setName("held");
        BVec result;
        Bit flag;
        {
            const Area inner("inner", true);
            // The crossing: "held" and "start" come from slow registers and are sampled by the
            // fast clock. zext widens the single bit to the four of "held".
            BVec crossed = fast(held ^ zext(start));
            crossed.setName("crossed");
            // The attribute runs from a one-bit register to a vector in another entity, so the
            // constraint has to name s_start and inner0/s_crossed and match every bit of the
            // latter.
            pathAttribute(start, crossed, std::move(path));
            result = ~crossed;
            Bit toggled = fast(both, '1');
            toggled.setName("toggled");
            flag = ~toggled;
        }
        OutputPins(result).setName("result");
        OutputPin(flag).setName("flag");
        // Combines a fast and a slow register, the output counterpart of "both"; "inverted" below
        // depends on no register at all.
        OutputPin(flag & start).setName("mixed");
        OutputPin(~through).setName("inverted");
        postprocess();
    }

    static hlim::PathAttributes falsePath() {
        hlim::PathAttributes path;
        path.falsePath = true;
        // The attribute's name is itself a Tcl command, with quotes and a line break. Vivado's
        // constraints must contain it unescaped, with src and end set: the run then prints "own
        // s_start inner0/s_crossed".
        path.userDefinedVendorAttributes["xilinx"]["puts \"own $src $end\"\n"] = {};
        return path;
    }
};

// Where an export goes and which VHDL library it uses. With an empty library name the scripts are
// expected to use "work".
struct Layout {
    std::filesystem::path design = "vhdl";
    std::filesystem::path testbenches = "vhdl";
    std::string library = "cores";
};

// The last component of the design path is the one source file that the scripts then list, "{c
// $d[e].vhd", instead of separate files such as top.vhd and inner.vhd.
const Layout HOSTILE_LAYOUT{std::string(HOSTILE_NAME) + "/{c $d[e].vhd", std::string("tb ") + HOSTILE_NAME, ""};

/// The design's export with both kinds of testbench, under the file names that the generator uses.
struct ToolExport : GhdlReplay {
    ToolExport(DesignScope& design, const Layout& layout, const std::function<void(vhdl::VHDLExport&)>& chooseTool)
        : GhdlReplay(design.getCircuit(), {.cycles = 8,
                                           .destination = layout.design,
                                           .testbenchDestination = layout.testbenches,
                                           .configure = [&](vhdl::VHDLExport& vhdlExport) {
                                               // The library is set first, and the chooser
                                               // continues on the same export object, so a chooser
                                               // need not know the layout.
                                               chooseTool(vhdlExport.setLibrary(layout.library));
                                           }}) {}

    [[nodiscard]] std::filesystem::path file(const char* name) const { return getExport().getDestinationPath() / name; }
};

void chooseVivado(vhdl::VHDLExport& vhdlExport) {
    vhdlExport.setSynthesisTool(std::make_unique<XilinxVivado>())
        .setProjectFilename("vivado.tcl")
        .setClocksFilename("clocks.xdc")
        .setConstraintsFilename("constraints.xdc");
}

// The strings are captured by value because the returned function outlives this call. Calling it
// again creates a fresh tool.
auto chooseQuartus(std::string family = {}, std::string device = {}) {
    return [=](vhdl::VHDLExport& vhdlExport) {
        vhdlExport.setSynthesisTool(std::make_unique<IntelQuartus>(family, device))
            .setProjectFilename("top.tcl")
            .setStandAloneProjectFilename("top.qsf")
            .setClocksFilename("clocks.sdc")
            .setConstraintsFilename("constraints.sdc");
    };
}

// Returns standard output even after a failed run, since EXPECT_EQ does not stop the test; the
// callers' own comparisons still follow.
std::string outputOf(const std::filesystem::path& script) {
    const CommandResult result = runToolScript(script, "top");
    EXPECT_EQ(result.exitCode, 0) << script << '\n' << result.output();
    return result.out;
}

// One edit that must break a script: in "file", the text "from" becomes "to", and the error output
// must contain "complaint".
struct Fault {
    const char* file;
    const char* from;
    const char* to;
    const char* complaint;
};

void expectCaught(const ToolExport& files, const char* script, std::initializer_list<Fault> faults) {
    for (const auto& [file, from, to, complaint] : faults) {
        const std::string sound = readFile(files.file(file));
        GhdlReplay::tamper(files.file(file), from, to);
        const CommandResult result = runToolScript(files.file(script), "top");
        EXPECT_NE(result.exitCode, 0) << to;
        EXPECT_THAT(result.err, HasSubstr(complaint));
        // Restoring the text keeps the faults independent; otherwise a later run could stop at an
        // earlier fault and show the wrong complaint.
        utils::writeFile(files.file(file), sound);
    }
}

TEST(Tcl, AnyTextStaysOneWordAndPlainOnesUnchanged) {
    EXPECT_EQ(quoteTcl("../tb_1/a-b.vhd"), "../tb_1/a-b.vhd");

    std::vector<std::string> words{"", "{*}x", "[exit 1]", "a\\\nb", "\n7"};
    // Adds a word for each character from 1 to 126, which stands at both the start and the end,
    // since Tcl treats some characters differently there: "#" gives "#x#". The loop ends at 127,
    // before a signed char could overflow.
    for (char c = 1; c > 0 && c < 127; ++c)
        words.push_back({c, 'x', c});
    // The body of "if" is a braced block, so quoted words must survive being scanned for matching
    // braces as well as being evaluated.
    std::string script = "proc show {word} { puts -nonewline <$word> }\nset d up\nif 1 {\n";
    std::string expected;
    for (const std::string& word : words) {
        // Three forms per word: alone, between a prefix and suffix that Tcl evaluates, and as a
        // name with a literal tail. With d set to "up", the word "a" prints
        // <a><up/a[*]><a[0]|clk>.
        script += "show " + quoteTcl(word) + "\nshow " + quoteTcl(word, "$d/", R"(\[*\])") + "\nshow " +
                  quoteTclName(word, "[0]|clk") + '\n';
        expected += '<' + word + "><up/" + word + "[*]><" + word + "[0]|clk>";
    }
    const TempDir directory;
    utils::writeFile(directory / "words.tcl", script + "}\n");
    EXPECT_EQ(runCommand({"tclsh", directory / "words.tcl"}).output(), expected);
}

TEST(XilinxVivado, ItsScriptReadsTheDesignAndConstrainsWhatExists) {
    // The constraints file is read before the clocks file, and the order of these lines depends on
    // it. The periods follow from the frequencies: 1000 / 100 is 10.000 ns and 1000 / 300 is 3.333
    // ns.
    constexpr const char* CONSTRAINTS = "read constraints.xdc\nfalse path s_start inner0/s_crossed\n"
                                        "own s_start inner0/s_crossed\nread clocks.xdc\nclock signal_2 10.000\n"
                                        "clock fast 3.333\n";
    TwoClockDesign design;
    const ToolExport hostile(design, HOSTILE_LAYOUT, chooseVivado);
    EXPECT_EQ(outputOf(hostile.file("vivado.tcl")),
              std::string("read vivado.tcl\nvhdl {c $d[e].vhd work\nvhdl TB_file.vhd work\n"
                          "data TB_file.testvectors\nvhdl TB_inline.vhd work\n") +
                  CONSTRAINTS);

    const ToolExport files(design, {}, chooseVivado);
    EXPECT_THAT(outputOf(files.file("vivado.tcl")), testing::EndsWith(CONSTRAINTS));
    EXPECT_THAT(
        readFile(files.file("vivado.tcl")),
        HasSubstr("read_vhdl -vhdl2008 -library cores top.vhd\nread_vhdl -vhdl2008 -library cores ./TB_file.vhd\n"
                  "add_files \"./TB_file.testvectors\"\n"));
    // The false path names these two nets, so synthesis must not remove or merge them, or the
    // constraint would match nothing.
    for (const std::string net : {"s_start", "s_crossed"})
        EXPECT_THAT(files.designText(), HasSubstr("ATTRIBUTE DONT_TOUCH of " + net + " : SIGNAL is \"true\";"));

    // The second fault reads top.vhd twice and never inner.vhd. The last two alter the pattern for
    // the bits of s_crossed: without it the vector is not found, and without its backslashes Tcl
    // takes the brackets for a call of a command named "*".
    expectCaught(files, "vivado.tcl",
                 {{"vivado.tcl", "./TB_file.testvectors", "TB.testvectors", "there is no file"},
                  {"vivado.tcl", "inner.vhd", "top.vhd", "not found in library"},
                  {"clocks.xdc", "fast", "s_start", "there is no port"},
                  {"constraints.xdc", R"(\[*\])", "", "there is no signal"},
                  {"constraints.xdc", R"(\[*\])", "[*]", R"(invalid command name "*")"}});
}

TEST(XilinxVivado, RefusesAMultiCyclePath) {
    hlim::PathAttributes path;
    path.multiCycle = 2;
    TwoClockDesign design(path);
    // The refusal comes during the export, so constructing ToolExport is enough to raise it. The
    // expected text is the condition that failed.
    EXPECT_ERROR(utils::InternalError, "attribs.multiCycle == 0", ToolExport(design, {}, chooseVivado));
}

TEST(IntelQuartus, ItsProjectTimesEveryPortAgainstARegisterThatExists) {
    TwoClockDesign design;
    const ToolExport files(design, {}, chooseQuartus("Cyclone 10", "10CX220YF780I5G"));
    EXPECT_THAT(outputOf(files.file("top.qsf")), HasSubstr("DEVICE 10CX220YF780I5G\nFAMILY Cyclone 10\n"));
    EXPECT_EQ(readFile(files.file("top.qpf")), "");
    // Ordinary ports get a third of their clock's period: 3.333 of 10.000 ns for "data", 1.111 of
    // 3.333 ns for "result" and "flag". The reset port "clear" gets half, 5.000. Each delay refers
    // to the clock pin of a register that the port feeds or is driven by.
    EXPECT_EQ(readFile(files.file("clocks.sdc")), R"(create_clock -period 10.000 [get_ports signal_2]
create_clock -period 3.333 [get_ports fast]
set_input_delay 3.333 -clock signal_2 [get_ports data\[*\]] -reference_pin s_held\[0\]|clk
# multiple clocks found for input both
# no clock found for input through
set_output_delay 1.111 -clock fast [get_ports result\[*\]] -reference_pin inner0|s_crossed\[0\]|clk
set_output_delay 1.111 -clock fast [get_ports flag] -reference_pin inner0|s_toggled|clk
# multiple clocks found for output mixed
# no clock found for output inverted
set_input_delay 5.000 -clock signal_2 [get_ports clear] -reference_pin s_start|clk
)");
    EXPECT_THAT(files.designText(), HasSubstr("ATTRIBUTE direct_reset of s_toggled : SIGNAL is true;"));

    // Each fault leaves a script that looks plausible but names something absent, or uses the
    // wrong direction. The clock fault returns to the reserved name "signal", which the exported
    // design does not have.
    expectCaught(files, "top.qsf",
                 {{"top.qsf", "clocks.sdc", "clock.sdc", "there is no file"},
                  {"clocks.sdc", "-clock signal_2", "-clock signal", "there is no clock"},
                  {"clocks.sdc", "inner0|s_toggled", "s_toggled", "there is no signal"},
                  {"clocks.sdc", "set_output_delay", "set_input_delay", "'out' stands where 'in' belongs"},
                  {"clocks.sdc", R"(\[0\])", "[0]", R"(invalid command name "0")"}});
}

TEST(IntelQuartus, ItsScriptsRunWhateverTheNames) {
    TwoClockDesign design;
    for (const Layout& layout : {Layout{}, HOSTILE_LAYOUT}) {
        // No family is given, so the project must leave out the FAMILY line instead of writing an
        // empty one. The device name is hostile in both layouts.
        const ToolExport files(design, layout, chooseQuartus("", HOSTILE_NAME));
        const std::string lastSource = layout.library.empty() ? "vhdl {c $d[e].vhd work\n" : "vhdl top.vhd cores\n";
        EXPECT_THAT(outputOf(files.file("top.tcl")),
                    testing::EndsWith(lastSource + "exported\nread constraints.sdc\n"));
        // The stand-alone project also reads the clocks, whereas the output of top.tcl ends after
        // the constraints.
        EXPECT_THAT(outputOf(files.file("top.qsf")),
                    AllOf(HasSubstr("DEVICE " + std::string(HOSTILE_NAME) + "\nvhdl "), Not(HasSubstr("FAMILY")),
                          HasSubstr(lastSource + "read constraints.sdc\nread clocks.sdc\nclock signal_2 10.000\n")));
        for (const std::string testbench : {GhdlReplay::FILE_TESTBENCH, GhdlReplay::INLINE_TESTBENCH})
            EXPECT_THAT(outputOf(files.testbenchFile("modelsim_" + testbench + ".do")),
                        testing::EndsWith("simulated " + testbench + '\n'));
    }
}

TEST(IntelQuartus, AFileThatCannotBeWrittenIsAnError) {
    TwoClockDesign design;
    for (const std::string name : {"top.qpf", "top.qsf", "modelsim_TB_inline.do"})
        EXPECT_ERROR(std::runtime_error, name, ToolExport(design, {}, [&](vhdl::VHDLExport& vhdlExport) {
                         // A directory under the file's name makes opening it for writing fail. It
                         // has to exist before the export writes, hence its place in the
                         // configuration step.
                         std::filesystem::create_directories(vhdlExport.getDestinationPath() / name);
                         chooseQuartus()(vhdlExport);
                     }));
}

TEST(VendorTools, ResolveHintsToTheirOwnAttributesBeforeThoseOfTheUser) {
    hlim::RegisterAttributes pins;
    pins.registerEnablePinUsage = Usage::DONT_USE;
    pins.registerResetPinUsage = Usage::USE;
    // The 16 becomes the fan-out limit, and the first flag marks a clock crossing. In "kept"
    // below, the false last flag is what asks the tools to preserve the signal.
    hlim::SignalAttributes crossing{{}, 16, true, true};
    hlim::SignalAttributes kept{{}, {}, false, false};
    // Each tool should take the entries of its own vendor. The first entry of either map clashes
    // with an attribute that the tool sets itself and must lose; Vivado's clash is in lower case,
    // so names have to be compared without regard to case. "mine" clashes with nothing and passes
    // through.
    kept.userDefinedVendorAttributes = {
        {"intel_quartus", {{"keep", {"string", "x"}}, {"mine", {"integer", "1"}}}},
        {"xilinx_vivado_2019.2", {{"dont_touch", {"string", "x"}}, {"mine", {"integer", "2"}}}}};

    const auto resolve = [&](SynthesisTool&& tool) {
        // A separate slot for each call keeps attributes from one out of the next. The last three
        // calls pass hints that ask for nothing and must yield empty texts.
        std::vector<ResolvedAttributes> resolved(7);
        tool.resolveRegisterAttributes(pins, resolved[0]);
        tool.resolveSignalAttributes(crossing, resolved[1]);
        tool.resolveSignalAttributes(kept, resolved[2]);
        tool.resolveMemoryAttributes({{}, true}, resolved[3]);
        tool.resolveRegisterAttributes({}, resolved[4]);
        tool.resolveSignalAttributes({{}, {}, false, true}, resolved[5]);
        tool.resolveMemoryAttributes({}, resolved[6]);
        std::vector<std::string> texts;
        for (const ResolvedAttributes& attributes : resolved) {
            std::string& text = texts.emplace_back();
            for (const auto& [name, attribute] : attributes)
                text += name + ':' + attribute.type + '=' + attribute.value + ' ';
        }
        return texts;
    };
    EXPECT_THAT(resolve(XilinxVivado()),
                testing::ElementsAre(R"(extract_enable:string="no" extract_reset:string="yes" )",
                                     R"(ASYNC_REG:string="true" DONT_TOUCH:string="true" max_fanout:integer=16 )",
                                     R"(DONT_TOUCH:string="true" SHREG_EXTRACT:string="no" mine:integer=2 )",
                                     R"(RW_ADDR_COLLISION:string="no" )", "", "", ""));
    // Quartus gets each register hint under two names. The memory hint, fourth in the list, yields
    // no attribute here, although it does for Vivado.
    EXPECT_THAT(resolve(IntelQuartus()),
                testing::ElementsAre("direct_enable:boolean=false direct_reset:boolean=true "
                                     "syn_direct_enable:boolean=false syn_direct_reset:boolean=true ",
                                     "keep:boolean=true maxfan:integer=16 ", "keep:boolean=true mine:integer=1 ", "",
                                     "", "", ""));
}

} // namespace
} // namespace tsvl::test
