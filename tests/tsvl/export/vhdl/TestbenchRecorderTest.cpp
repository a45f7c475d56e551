/*
 * Simulates small circuits while recorders turn each run into VHDL testbenches, and judges these
 * by their text and by whether they pass. GhdlReplay takes a circuit with an optional stimulus and
 * leaves two testbenches: TB_inline has its vectors in the code, TB_file reads them from a file.
 * Tests of runs that go wrong use a VHDLExport directly: they attach the recorder, export the
 * circuit, run, then finish or destroy the export. The TestbenchTime tests need no circuit and
 * probe the time arithmetic alone.
 */
#include "support/Errors.h"
#include "tsvl/export/support/GhdlReplay.h"
#include "tsvl/export/vhdl/TestbenchTime.h"
#include "tsvl/files/OutputFile.h"
#include "tsvl/hlim/coreNodes/Node_Pin.h"
#include "tsvl/hlim/support/GraphBuilder.h"
#include "tsvl/postprocessing/DefaultPostprocessing.h"
#include "tsvl/state/support/StateText.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace tsvl::test {
namespace {

using namespace hlim;
using sim::SigHandle;
using sim::WaitClock;
using sim::WaitFor;
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;
using ResetType = RegisterAttributes::ResetType;
using Edge = Clock::TriggerEvent;

struct ClockSettings {
    ClockRational frequency = 100'000'000;
    Edge edge = Edge::RISING;
    ResetType resetType = ResetType::SYNCHRONOUS;
    RegisterAttributes::Active resetActive = RegisterAttributes::Active::HIGH;
    size_t resetCycles = 0;
};

/// "q" adds up "b", and "y" is the inverse of "a".
struct Accumulator : GraphBuilder {
    Clock* clk;
    NodePort b = input(4, "b");
    NodePort a = inputBit("a");

    explicit Accumulator(const ClockSettings& settings = {})
        : clk(circuit.createClock<RootClock>("clk", settings.frequency)) {
        clk->setTriggerEvent(settings.edge);
        clk->setMinResetCycles(settings.resetCycles);
        clk->getRegAttribs().resetType = settings.resetType;
        clk->getRegAttribs().resetActive = settings.resetActive;
        // With a reset, nothing else shall give the register its first value.
        clk->getRegAttribs().initializeRegs = settings.resetType == ResetType::NONE;

        group->setName("top");
        // The sum feeds the register and the register feeds the sum, so one end of the loop has to
        // exist undriven until the adder can drive it.
        const NodePort sum = undriven({ConnectionType::BITVEC, 4});
        const NodePort total = reg(clk, sum, constant("0110"));
        drive(sum, arithmetic(Node_Arithmetic::ADD, total, b));
        output(total, "q");
        output(logic(Node_Logic::NOT, a), "y");
        circuit.postprocess(DefaultPostprocessing());
    }
};

// Only the act of reading counts: evaluating a signal during a run is what makes the recorders
// write a check for it, so the value itself is dropped.
void read(NodePort output) {
    (void)SigHandle(output).eval();
}

void read(const Node_Pin* pin) {
    read(pin->getDriver(0));
}

std::string inlineText(const GhdlReplay& replay) {
    return readFile(replay.testbenchFile("TB_inline.vhd"));
}

/// With blanks for its line feeds.
std::string vectorText(const GhdlReplay& replay) {
    std::string text = readFile(replay.testbenchFile("TB_file.testvectors"));
    // The file holds one word per line, so "CHECK\nq\n0000\n" turns into "CHECK q 0000 ", which is
    // why the expected texts end in a blank.
    std::ranges::replace(text, '\n', ' ');
    return text;
}

void expectTellsRightFromWrong(const GhdlReplay& replay, std::string_view from, std::string_view to) {
    EXPECT_TRUE(replay.passes());
    replay.tamper(from, to);
    EXPECT_TRUE(replay.catchesFault());
}

/// A simulator with one recorder, for runs that go wrong.
struct Recording {
    // Members are destroyed in reverse order, so the export goes while the simulator it records
    // and the directory it writes into still exist. It also needs the directory's path when it is
    // built.
    TempDir directory;
    ProcessRunner runner;
    vhdl::VHDLExport vhdlExport{directory.path()};

    Recording(Circuit& circuit, bool isInline, const std::string& name = "bench") : runner(circuit) {
        vhdlExport.addTestbenchRecorder(runner.simulator, name, isInline);
    }
};

TEST(TestbenchRecorders, WriteWhatEachTickSettledTo) {
    GraphBuilder g;
    g.group->setName("top");
    Clock* clock = g.clock();
    const NodePort b = g.input(4, "b");
    const NodePort a = g.inputBit("a");
    const Node_Pin* q = g.output(g.reg(clock, b, g.constant("0000")), "q");
    const Node_Pin* y = g.output(g.logic(Node_Logic::NOT, a), "y");
    g.circuit.postprocess(DefaultPostprocessing());

    const auto stimulus = [&]() -> SimProcess {
        // Within one tick only the final values count: y is read while a is still 0, yet the check
        // expects 0, the inverse of the 1 that a ends on, and b is set once, to 10X1.
        SigHandle{a} = 0;
        read(y);
        SigHandle{b} = 1;
        SigHandle{b} = stateFromText("10X1");
        SigHandle{a} = 1;
        read(q);
        read(q);
        co_await WaitClock(clock);
        read(q);
        // The register still holds 10X1 in this tick, so its check is 10-1 with the X masked. Only
        // after the next edge is q wholly undefined, and the last read then leaves no check at
        // all.
        SigHandle{b}.invalidate();
        co_await WaitClock(clock);
        read(q);
    };
    const GhdlReplay replay(g.circuit, {.stimulus = stimulus});

    // Summed up in ps, the clock rises at 10000, inputs change at 11250, outputs are checked at
    // 13750 and the clock falls at 15000. Changes and checks thus lie a quarter and three quarters
    // into the half period, clear of both edges.
    EXPECT_EQ(vectorText(replay), "ADV 5000 CLK clk 0 ADV 5000 CLK clk 1 "
                                  "ADV 1250 SET a 1 SET b 10X1 RST reset 0 ADV 2500 CHECK y 0 CHECK q 0000 ADV 1250 "
                                  "CLK clk 0 ADV 5000 CLK clk 1 "
                                  "ADV 1250 SET b XXXX ADV 2500 CHECK q 10-1 ADV 1250 "
                                  "CLK clk 0 ADV 5000 CLK clk 1 ADV 5000 CLK clk 0 ");
    // The inline text changes inputs at 12500 ps, half way between the edges, and checks at 13750
    // ps as the vectors do. The undefined bit 1 of q splits the second check into one assertion
    // for each defined bit.
    EXPECT_EQ(inlineText(replay), R"(
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;
USE ieee.numeric_std.all;
use std.env.finish;

ENTITY TB_inline IS
END TB_inline;

ARCHITECTURE tb OF TB_inline IS

    SIGNAL clk : STD_LOGIC := '1';
    SIGNAL reset : STD_LOGIC := '1';
    SIGNAL b : STD_LOGIC_VECTOR(3 downto 0);
    SIGNAL a : STD_LOGIC;
    SIGNAL q : STD_LOGIC_VECTOR(3 downto 0);
    SIGNAL y : STD_LOGIC;
    SIGNAL TB_testbench_is_done : STD_LOGIC := '0';
BEGIN
    inst_root : entity work.top(impl) port map (
        clk => clk,
        reset => reset,
        b => b,
        a => a,
        q => q,
        y => y
    );
    clock_process_clk : PROCESS
    BEGIN
        WAIT FOR 5 ns;
        clk <= not clk;
        IF TB_testbench_is_done = '1' THEN WAIT; END IF;
    END PROCESS;
    sim_process : PROCESS
    BEGIN
        WAIT FOR 12500 ps;
        a <= '1';
        b <= "10X1";
        reset <= '0';
        WAIT FOR 1250 ps;
        ASSERT y = '0' severity failure;
        ASSERT q = "0000" severity failure;
        WAIT FOR 8750 ps;
        b <= "XXXX";
        WAIT FOR 1250 ps;
ASSERT q(0) = '1' severity failure;
ASSERT q(2) = '0' severity failure;
ASSERT q(3) = '1' severity failure;
TB_testbench_is_done <= '1';
WAIT;
END PROCESS;
END;
)");
    EXPECT_TRUE(replay.passes());
}

TEST(TestbenchRecorders, CatchWrongAndUndefinedOutputs) {
    // In turn: a wrong sum, a lost inversion, an undefined y, a q that nothing drives, and a
    // register that its reset never loads. The "-- " turns the rest of the line into a comment.
    const std::pair<const char*, const char*> faults[] = {
        {" + ", " - "}, {"not a", "a"}, {"y <= ", "y <= 'X'; -- "}, {"q <= ", "-- "}, {"(reset = '1')", "(false)"}};
    for (const auto& [from, to] : faults) {
        SCOPED_TRACE(from);
        Accumulator design;
        const GhdlReplay replay(design.circuit);
        replay.tamper(from, to);
        EXPECT_TRUE(replay.catchesFault());
        EXPECT_FALSE(replay.passes());
    }
}

TEST(TestbenchRecorders, FollowEveryEdgeAndKindOfReset) {
    bool activeLow = false;
    for (const Edge edge : {Edge::RISING, Edge::FALLING, Edge::RISING_AND_FALLING})
        for (const ResetType type : {ResetType::SYNCHRONOUS, ResetType::ASYNCHRONOUS, ResetType::NONE}) {
            // Three reset types per edge is an odd number, so the level that a type gets
            // alternates from edge to edge: a synchronous reset is active low, high, then low.
            // Each type meets both levels without doubling the nine runs.
            activeLow = !activeLow;
            const auto active = activeLow ? RegisterAttributes::Active::LOW : RegisterAttributes::Active::HIGH;
            SCOPED_TRACE(testing::Message() << int(edge) << ' ' << int(type) << ' ' << int(active));
            Accumulator design({.edge = edge, .resetType = type, .resetActive = active});
            const GhdlReplay replay(design.circuit, {.cycles = 8});
            EXPECT_TRUE(replay.passes());
        }
}

TEST(TestbenchRecorders, KeepTimeAtOddFrequenciesAndAfterLongResets) {
    // The first two periods are no whole number of femtoseconds, and 4096 cycles of reset let
    // rounding add up over 8192 half periods. The third has a half period of 1551.5 ps, and the
    // last a period of 3 s, more picoseconds than 32 bits hold.
    const ClockSettings clocks[] = {{.frequency = 133'333'000, .resetCycles = 4096},
                                    {.frequency = 322'265'000, .resetCycles = 4096},
                                    {.frequency = {1'000'000'000'000, 3'103}},
                                    {.frequency = 7'777'000'001},
                                    {.frequency = {1, 3}}};
    for (const ClockSettings& clock : clocks) {
        SCOPED_TRACE(clock.frequency);
        Accumulator design(clock);
        expectTellsRightFromWrong(GhdlReplay(design.circuit, {.cycles = 16}), " + ", " - ");
    }
}

TEST(TestbenchRecorders, MakeUpForWhatWholeFemtosecondsLoseOfAClock) {
    // Half a period is 5000.9 fs. After this reset, whole femtoseconds would put the edge before the checks.
    Accumulator design({.frequency = 99'982'003'000, .resetCycles = 3800});
    const GhdlReplay replay(design.circuit, {.cycles = 8});
    EXPECT_TRUE(replay.passes());
    // Cut to 5000 fs, each half period ends 0.9 fs early, which makes 6840 fs over the 7600 half
    // periods of the reset. The rising edge due 10001.8 fs after the last one would come at about
    // 3162 fs, ahead of the check at about 3751 fs. The extra waits of 1 fs win this back.
    GhdlReplay::tamper(replay.testbenchFile("TB_inline.vhd"), "WAIT FOR 1 fs;", "NULL;");
    EXPECT_FALSE(replay.passes());
}

TEST(TestbenchRecorders, BridgeLongWaitsAndTicksOfNoLength) {
    GraphBuilder g;
    const NodePort a = g.inputBit("a");
    const Node_Pin* y = g.output(g.logic(Node_Logic::NOT, a), "y");
    g.circuit.postprocess(DefaultPostprocessing());

    const auto stimulus = [&]() -> SimProcess {
        co_await WaitFor({5, 1000});
        SigHandle{a} = 1;
        read(y);
        co_await WaitFor({7, 1'000'000'000'000});
    };
    const GhdlReplay replay(g.circuit, {.stimulus = stimulus});
    // The 5 ms are 5000000000 ps, split as 2147483647 + 2147483647 + 705032706 so that each number
    // fits a signed 32-bit integer. The tick of 7 ps has its quarters between whole picoseconds,
    // yet the steps 1, 3 and 3 still add up to 7.
    EXPECT_EQ(vectorText(replay),
              "ADV 2147483647 ADV 2147483647 ADV 705032706 ADV 1 SET a 1 ADV 3 CHECK y 0 ADV 3 ADV 1000000 ");
    EXPECT_THAT(inlineText(replay), HasSubstr("WAIT FOR 5000000 ns;\n        WAIT FOR 3500 fs;\n        a <= '1';"));
    EXPECT_TRUE(replay.passes());

    const auto hurried = [&]() -> SimProcess {
        SigHandle{a} = 1;
        read(y);
        co_await WaitFor(0);
    };
    EXPECT_TRUE(GhdlReplay(g.circuit, {.stimulus = hurried}).passes());
}

TEST(TestbenchTime, ChoosesTheCoarsestExactUnit) {
    const auto halfOf = [](ClockRational seconds) { return vhdl::interpolate(0, seconds, 2); };
    EXPECT_EQ(vhdl::formatTime(halfOf({1, 156'250'000})), "3200 ps");
    EXPECT_EQ(vhdl::formatTime(halfOf({1, 300'000'000})), "1666666 fs");
    EXPECT_EQ(vhdl::formatTime(halfOf(2)), "1 sec");
    EXPECT_THAT(vhdl::formatSplitTime(halfOf(0)), ElementsAre("0 sec"));
    EXPECT_THAT(vhdl::formatSplitTime(halfOf(4001)), ElementsAre("2000500 ms"));
    // 5.000000005 s would be 5000000005 ns, beyond the 2147483647 that a VHDL integer is sure to
    // reach, so the time is split into a coarse and a fine wait.
    EXPECT_THAT(vhdl::formatSplitTime(halfOf({1'000'000'001, 100'000'000})), ElementsAre("5000 ms", "5 ns"));
    EXPECT_THAT(vhdl::formatSplitTime(vhdl::interpolate({UINT64_MAX - 1, UINT64_MAX}, {UINT64_MAX, UINT64_MAX - 2}, 3)),
                ElementsAre("1000000000 ns", "0 fs"));

    const auto picoseconds = [](uint64_t thirds) { return vhdl::Picoseconds({thirds, 3'000'000'000'000}); };
    // Counted in thirds of a picosecond, 7/3 - 2/3 is 5/3, which rounds down to 1. Rounding each
    // time first would give 2 - 0 = 2, so the difference has to be taken before the rounding.
    EXPECT_EQ(uint64_t(picoseconds(7).since(picoseconds(2))), 1U);
    EXPECT_EQ(uint64_t(picoseconds(8).since(picoseconds(2))), 2U);
}

TEST(TestbenchTime, EndsJustBeforeTwoToTheSixtyThreeFemtoseconds) {
    constexpr uint64_t LIMIT = uint64_t{1} << 63;
    constexpr uint64_t FEMTOSECONDS = 1'000'000'000'000'000;
    // 5^15 7^10 / 2^40 Hz: 2^8 7^10 cycles take exactly 2^63 fs, though cycles times period is far above 2^64.
    const ClockRational odd(uint64_t{30'517'578'125} * 282'475'249, uint64_t{1} << 40);
    const uint64_t oddCycles = uint64_t{256} * 282'475'249;
    struct Case {
        uint64_t cycles;
        ClockRational frequency;
        const char* refusal; ///< The whole seconds it would run for, if it does not fit.
    };
    // At 10^15 Hz a cycle lasts 1 fs, so the first pair straddles the limit exactly, and the next
    // three pairs do so with other fractions. The run of 1034 cycles lasts 2^64 + 116 s, which a
    // 64-bit product would wrap to a mere 116 s.
    const Case cases[] = {
        {LIMIT - 1, FEMTOSECONDS, nullptr},
        {LIMIT, FEMTOSECONDS, "9223"},
        {oddCycles - 1, odd, nullptr},
        {oddCycles, odd, "9223"},
        {18446, {UINT64_MAX, 9'223'372'036'854'775'837U}, nullptr},
        {18447, {UINT64_MAX, 9'223'372'036'854'775'837U}, "9223"},
        {9223, 1, nullptr},
        {9224, 1, "9224"},
        {1034, {1, 17'840'178'020'995'698}, "18446744073709551732"},
        {UINT64_MAX, {1, UINT64_MAX}, "340282366920938463426481119284349108225"},
    };
    for (const auto& [cycles, frequency, refusal] : cases) {
        SCOPED_TRACE(std::to_string(cycles) + " cycles of " + std::to_string(frequency.numerator()) + '/' +
                     std::to_string(frequency.denominator()) + " Hz");
        const auto check = [&] { vhdl::checkFitsVhdlTime("bench", cycles, frequency); };
        if (refusal)
            EXPECT_ERROR(utils::DesignError, "'bench' would run for " + std::string(refusal) + " s,", check());
        else
            EXPECT_NO_THROW(check());
    }

    // At every tick: the time itself, up to 2^64 - 1 over 2^64 - 1.
    const std::pair<ClockRational, bool> times[] = {
        {{LIMIT - 1, FEMTOSECONDS}, true},
        {{LIMIT, FEMTOSECONDS}, false},
        {{10'384'593'717'069'406'226U, 1'125'899'906'842'597}, true},
        {{10'384'593'717'069'406'227U, 1'125'899'906'842'597}, false},
        {{UINT64_MAX, UINT64_MAX - 1}, true},
        {UINT64_MAX, false},
    };
    // This overload takes a point in time instead of cycles and a frequency. The two long
    // numerators differ by 1 over one denominator and lie on either side of 2^63 fs, too close for
    // double precision to tell apart.
    for (const auto& [time, fits] : times) {
        const auto check = [&] { vhdl::checkFitsVhdlTime("bench", time); };
        if (fits)
            EXPECT_NO_THROW(check()) << time;
        else
            EXPECT_ERROR(utils::DesignError, "the time of a VHDL simulation ends after 9223 s", check()) << time;
    }
}

TEST(TestbenchRecorders, CheckEveryPinThatTheValueDrives) {
    for (const std::string victim : {"first", "second", "echo"}) {
        SCOPED_TRACE(victim);
        GraphBuilder g;
        const NodePort in = g.input(70);
        const NodePort inverse = g.logic(Node_Logic::NOT, in);
        const Node_Pin* first = g.output(g.signal(inverse, "left"), "first");
        g.output(g.signal(inverse, "right"), "second");
        g.output(in, "echo");
        g.circuit.postprocess(DefaultPostprocessing());

        const auto stimulus = [&]() -> SimProcess {
            SigHandle{in} = stateFromText("X10" + std::string(66, '0') + '1');
            // Reading the signal behind "first" has to check "second" as well, which the same
            // inverter drives and which the stimulus never reads.
            read(first);
            read(in);
            co_return;
        };
        expectTellsRightFromWrong(GhdlReplay(g.circuit, {.stimulus = stimulus}),
                                  victim + " <= ", victim + " <= (others => '0'); -- ");
    }
}

TEST(TestbenchRecorders, RejectReadsThatNoPinShows) {
    GraphBuilder g;
    const NodePort in = g.input(2, "data");
    const NodePort named = g.signal(in, "named");
    // Sits between two inverters, so no pin carries its value: the input and the output both hold
    // its inverse.
    const NodePort inner = g.signal(g.logic(Node_Logic::NOT, named), "inner");
    g.output(g.signal(g.logic(Node_Logic::NOT, inner), "outer"));

    const auto record = [&](bool isInline, NodePort output) {
        Recording recording(g.circuit, isInline);
        recording.vhdlExport.exportCircuit(g.circuit);
        recording.runner.run([&]() -> SimProcess {
            SigHandle{in} = 2;
            read(output);
            co_await WaitFor(1);
        });
        recording.vhdlExport.finish();
        return readFile(recording.directory / (isInline ? "bench.vhd" : "bench.testvectors"));
    };
    EXPECT_THAT(record(true, in), HasSubstr("ASSERT data = \"10\""));
    EXPECT_THAT(record(false, in), HasSubstr("CHECK\ndata\n10\n"));
    EXPECT_THAT(record(false, named), Not(HasSubstr("CHECK")));
    for (const bool isInline : {false, true})
        EXPECT_ERROR(utils::InternalError, "Can only record asserts for signals that are output pins!",
                     record(isInline, inner));
}

TEST(TestbenchRecorders, SurvivePinsNamedLikeTheirOwnText) {
    GraphBuilder g;
    g.group->setName("top");
    Clock* clock = g.clock();
    clock->setName("x");
    NodePort parity = g.inputBit("clk");
    // The names meet labels of the testbench, such as clock_process_x for the clock named x, words
    // of VHDL and of the vector file, the entities themselves, and one text that is no plain
    // identifier. The XOR chain makes the output depend on each of them.
    for (const char* name : {"v_clk_2", "y", "V_y", "clock_process_x", "line", "ns", "failure", "finish", "SET", "ADV",
                             "TB_inline", "TB_file", "top", "str", "i", "bread", "a\"b --", "sim_process"})
        parity = g.logic(Node_Logic::XOR, parity, g.inputBit(name));
    g.input(0, "nothing");
    g.output(g.reg(clock, parity, g.constantBit('0')), "std_match");
    g.output(g.input(0), "void");
    g.circuit.postprocess(DefaultPostprocessing());
    expectTellsRightFromWrong(GhdlReplay(g.circuit), " xor ", " xnor ");
}

TEST(TestbenchRecorders, InstantiateADesignWithoutPorts) {
    GraphBuilder g;
    EXPECT_TRUE(GhdlReplay(g.circuit, {.expectChecks = false}).passes());
    EXPECT_FALSE(GhdlReplay(g.circuit).passes());
}

TEST(TestbenchRecorders, FailOnDamagedVectors) {
    const std::pair<const char*, const char*> damages[] = {
        {"CHECK\nq", "CHECK\nz"}, {"CLK\nclk", "CLK\nq"}, {"ADV\n", "WAIT\n"}, {"CHECK\nq\n0110", "CHECK\nq\n01"}};
    for (const auto& [from, to] : damages) {
        Accumulator design;
        const GhdlReplay replay(design.circuit);
        GhdlReplay::tamper(replay.testbenchFile("TB_file.testvectors"), from, to);
        EXPECT_FALSE(replay.passes()) << to;
    }

    Accumulator design;
    const GhdlReplay replay(design.circuit, {.expectChecks = false});
    utils::writeFile(replay.testbenchFile("TB_file.testvectors"), "");
    EXPECT_THAT(replay.passes().message(), HasSubstr("The test vector file is empty!"));
}

TEST(TestbenchRecorders, KeepAnnotationsInsideComments) {
    Accumulator design;
    Recording recording(design.circuit, true);
    recording.vhdlExport.exportCircuit(design.circuit);
    const auto annotate = [&]() -> SimProcess {
        // A bare line feed would end the comment and leave WAIT; as a statement that halts the
        // process for good. The expected text starts a comment after each line break, counts \r\n
        // as one break and drops the last one.
        recording.runner.simulator.annotationStart(0, "one\nWAIT;", "\nfirst\r\nsecond\n");
        recording.runner.simulator.annotationEnd(0, "one");
        co_return;
    };
    recording.runner.run(annotate);
    recording.vhdlExport.finish();
    EXPECT_THAT(readFile(recording.directory / "bench.vhd"),
                HasSubstr("WAIT FOR 10 ns;\n\n        -- Begin: one\n        -- WAIT;\n        -- \n        -- first\n"
                          "        -- second\n\n        WAIT FOR 0 sec;\n        -- End: one\n\nTB_testbench"));
}

TEST(TestbenchRecorders, StartOverAtPowerOnAndCompleteTheirFilesWhenDestroyed) {
    Accumulator design;
    const auto record = [&](size_t runs) {
        const TempDir directory;
        ProcessRunner runner(design.circuit);
        {
            // There is no finish() here: leaving the block destroys the export, and that alone has
            // to complete both files before they are read.
            vhdl::VHDLExport vhdlExport(directory.path());
            vhdlExport.addTestbenchRecorder(runner.simulator, "a", false)
                .addTestbenchRecorder(runner.simulator, "b", true)
                .exportCircuit(design.circuit);
            for (size_t run = 0; run < runs; ++run)
                runner.run([&]() -> SimProcess {
                    co_await WaitClock(design.clk);
                    SigHandle{design.a} = 1;
                });
        }
        return readFile(directory / "a.testvectors") + readFile(directory / "b.vhd");
    };
    EXPECT_THAT(record(1), testing::AllOf(HasSubstr("RST\nreset\n0\n"), EndsWith("END PROCESS;\nEND;\n")));
    EXPECT_EQ(record(2), record(1));
}

TEST(TestbenchRecorders, LeaveNoCompleteTestbenchWhenAnErrorEndsTheRun) {
    Accumulator design;
    const auto record = [&](bool isInline, bool fails) {
        const TempDir directory;
        try {
            ProcessRunner runner(design.circuit);
            // Lives inside the try block, so a thrown error destroys it during unwinding, after a
            // run that itself ended well. Its destructor has to tell this from a normal exit.
            vhdl::VHDLExport vhdlExport(directory.path());
            vhdlExport.addTestbenchRecorder(runner.simulator, "bench", isInline).exportCircuit(design.circuit);
            runner.run([&]() -> SimProcess {
                co_await WaitClock(design.clk);
                SigHandle{design.a} = 1;
            });
            if (fails)
                throw std::runtime_error("the run went wrong");
        } catch (const std::runtime_error&) {
        }
        // The checks that the run did not reach would never fail, so GHDL must not even read the file. The file-based
        // testbench would replay the vectors written so far and pass.
        return runCommand({"ghdl", "-i", "--std=08", "bench.vhd"}, directory.path()).exitCode;
    };
    for (const bool isInline : {true, false}) {
        EXPECT_EQ(record(isInline, false), 0) << isInline;
        EXPECT_NE(record(isInline, true), 0) << isInline;
    }
}

TEST(TestbenchRecorders, NeverCompleteATestbenchWhoseVectorsAreNotWrittenInFull) {
    Accumulator design;
    // Whether finished, or only destroyed, which reports nothing.
    for (const bool finished : {true, false}) {
        const TempDir directory;
        // On Linux, /dev/full can be opened but each write to it fails for lack of space, so the
        // vectors are lost while bench.vhd itself can still be written.
        std::filesystem::create_symlink("/dev/full", directory / "bench.testvectors");
        {
            ProcessRunner runner(design.circuit);
            vhdl::VHDLExport vhdlExport(directory.path());
            vhdlExport.addTestbenchRecorder(runner.simulator, "bench", false).exportCircuit(design.circuit);
            runner.run([]() -> SimProcess { co_return; });
            // Also when the caller goes on.
            if (finished) {
                EXPECT_ERROR(std::runtime_error, "bench.testvectors", vhdlExport.finish());
            }
        }
        EXPECT_NE(runCommand({"ghdl", "-i", "--std=08", "bench.vhd"}, directory.path()).exitCode, 0) << finished;
    }
}

TEST(TestbenchRecorders, ReportFilesThatCannotBeWritten) {
    const std::pair<bool, const char*> files[] = {
        {true, "bench.vhd"}, {false, "bench.vhd"}, {false, "bench.testvectors"}};
    for (const auto& [isInline, file] : files) {
        Accumulator design;
        Recording recording(design.circuit, isInline);
        // create_symlink fails on a name that exists, so the link fits in here only as long as the
        // recorder creates its files no earlier than the export.
        std::filesystem::create_symlink("/dev/full", recording.directory / file);
        recording.vhdlExport.exportCircuit(design.circuit);
        // Buffering may decide whether a failed write shows during the run or only at the end, so
        // the comma expression accepts the error from either.
        EXPECT_ERROR(std::runtime_error, file,
                     (recording.runner.run([]() -> SimProcess { co_return; }), recording.vhdlExport.finish()));
    }
}

TEST(TestbenchRecorders, RejectNamesAndTimesThatVhdlCannotHold) {
    const auto record = [](ClockRational frequency, bool isInline, const std::string& name) {
        Accumulator design({.frequency = frequency});
        Recording recording(design.circuit, isInline, name);
        recording.vhdlExport.exportCircuit(design.circuit);
        recording.runner.run([]() -> SimProcess { co_return; });
    };
    EXPECT_ERROR(utils::DesignError, "'../x; rm' is not a VHDL identifier", record(1, true, "../x; rm"));
    EXPECT_ERROR(utils::DesignError, "'TOP' is already", record(1, true, "TOP"));
    // One period lasts 10^9 s here, and half of it already exceeds the 9223 s that VHDL time in
    // femtoseconds can hold.
    for (const bool isInline : {false, true})
        EXPECT_ERROR(utils::DesignError, "would run for 500000000 s", record({1, 1'000'000'000}, isInline, "bench"));
    // A period of 8 fs, and of 8 ps, are the least that each recorder takes.
    EXPECT_NO_THROW(record(125'000'000'000'000, true, "bench"));
    // One hertz more puts the period just below 8 units. At 8, half a period has 4 units and each
    // of its quarters 1, the least step that still keeps edge, change and check apart.
    EXPECT_ERROR(utils::DesignError, "less than the 8 fs", record(125'000'000'000'001, true, "bench"));
    EXPECT_ERROR(utils::DesignError, "less than the 8 fs", record(1'000'000'000'000'000, true, "bench"));
    EXPECT_NO_THROW(record(125'000'000'000, false, "bench"));
    EXPECT_ERROR(utils::DesignError, "less than the 8 ps", record(125'000'000'001, false, "bench"));
}

} // namespace
} // namespace tsvl::test
