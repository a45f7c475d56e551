/*
 * Pins down the order and the exact times of the simulator's events, and how handles drive and
 * read values from within a process. The timing tests build a circuit in a Bench, add watchers
 * that note the time and a value after each wait, call start(), advance the time and compare the
 * log with one expected string. observe() mixes the simulator's callbacks into the same log, so
 * that the order between events and processes shows too. Clocks and processes go in before
 * start(), which compiles and powers on. Further tests cover the limits of 64-bit rational times
 * and the misuse of handles.
 */
#include "support/Errors.h"
#include "tsvl/hlim/coreNodes/Node_Pin.h"
#include "tsvl/hlim/support/GraphBuilder.h"
#include "tsvl/simulation/support/ProcessRunner.h"
#include "tsvl/state/support/StateText.h"

#include <boost/multiprecision/cpp_int.hpp>
#include <gmock/gmock.h>

namespace tsvl::test {
namespace {

using namespace hlim;
using sim::SigHandle;
using sim::WaitClock;
using sim::WaitFor;
using Edge = Clock::TriggerEvent;
using Reset = RegisterAttributes::ResetType;

ClockRational ns(uint64_t count) {
    return {count, 1'000'000'000};
}

/// Counts the active edges of the clock from 0 on.
NodePort counter(GraphBuilder& g, Clock* clock) {
    // The sum needs the register and the register needs the sum, so an undriven signal takes the
    // place of the sum until drive() closes the loop. With 8 bits, the count wraps from 255 to 0.
    const NodePort next = g.undriven({ConnectionType::BITVEC, 8});
    const NodePort count = g.reg(clock, next, g.constant(0, 8));
    GraphBuilder::drive(next, g.arithmetic(Node_Arithmetic::ADD, count, g.constant(1, 8)));
    // Makes the register part of the simulation even where a test does not look at the count.
    g.output(count);
    return count;
}

/// A circuit, its simulator, and a log of the callbacks and of what the processes note.
class Bench : public GraphBuilder, private sim::SimulatorCallbacks {
public:
    sim::ReferenceSimulator simulator;
    std::string log;

    void note(const std::string& text) { log += (log.empty() ? "" : " ") + text; }
    // Separate from start(), so that a test can keep its log to the notes of its processes. It has
    // to come first for the callbacks of the power-on to be logged.
    void observe() { simulator.addCallbacks(this); }
    void start() {
        simulator.compileProgram(circuit);
        simulator.powerOn();
    }

    // Gives nanoseconds as an exact fraction, such as 20/3; a denominator of 1 is left out.
    [[nodiscard]] std::string now() const {
        const ClockRational time = simulator.getCurrentSimulationTime() / ns(1);
        return std::to_string(time.numerator()) +
               (time.denominator() == 1 ? "" : "/" + std::to_string(time.denominator()));
    }

    /// Notes `name`, the time and the value at its start and after each wait.
    template<class Wait>
    void addWatcher(std::string name, Wait wait, NodePort watched = {}) {
        // Captures by copy, because the process runs after addWatcher has returned. The loop has
        // no end of its own and simply stays suspended once the test stops advancing.
        simulator.addSimulationProcess([=, this]() -> SimProcess {
            for (;;) {
                note(name + now() + (watched.node ? '=' + std::to_string(SigHandle(watched).value()) : ""));
                co_await wait;
            }
        });
    }

private:
    void onPowerOn() override { note("on"); }
    void onCommitState() override { note("|"); }
    // Asks the simulator instead of using the argument, so the log also shows that the current
    // time has moved on before the tick is reported.
    void onNewTick(const ClockRational&) override { note(now() + ':'); }
    void onClock(const Clock*, bool level) override { note(level ? "clk1" : "clk0"); }
    void onReset(const Clock*, bool level) override { note(level ? "rst1" : "rst0"); }
    void onSimProcOutputOverridden(const NodePort& pin, const sim::BitVectorState& value) override {
        note(pin.node->getName() + "<-" + stateToText(value));
    }
};

TEST(ReferenceSimulator, FollowsTheTimelineOfEachEdgeAndResetKind) {
    struct Case {
        Edge edge;
        Reset reset;
        bool activeHigh;
        ClockRational minResetTime;
        const char* timeline;
    };
    // The period is 10 ns. In the first case the clock is high at 0, falls at 5 and rises at 10,
    // where the reset is released; that edge still finds the reset active, so the count is 0 there
    // and 1 at 20. Processes start at the release, which is why the asynchronous reset of 12 ns
    // gives p12=0, between two toggles. Registers without a reset count while the line is still
    // active: with both edges and 10 ns, the edges at 5 and 10 give p10=2.
    const Case cases[] = {
        {Edge::RISING, Reset::SYNCHRONOUS, true, 0,
         "rst1 on | 5: clk0 | 10: clk1 rst0 p10=0 | 15: clk0 | 20: clk1 p20=1"},
        {Edge::FALLING, Reset::SYNCHRONOUS, false, 0,
         "rst0 on | 5: clk1 | 10: clk0 rst1 p10=0 | 15: clk1 | 20: clk0 p20=1"},
        {Edge::RISING_AND_FALLING, Reset::SYNCHRONOUS, true, 0,
         "rst1 on | 5: clk1 | 10: clk0 rst0 p10=0 | 15: clk1 p15=1 | 20: clk0 p20=2"},
        {Edge::RISING, Reset::ASYNCHRONOUS, false, 0,
         "rst0 on | 5: clk0 | 10: clk1 rst1 p10=0 | 15: clk0 | 20: clk1 p20=1"},
        {Edge::FALLING, Reset::ASYNCHRONOUS, true, ns(12),
         "rst1 on | 5: clk1 | 10: clk0 | 12: rst0 p12=0 | 15: clk1 | 20: clk0 p20=1"},
        {Edge::RISING, Reset::NONE, true, 0,
         "rst1 rst0 on p0=0 | 5: clk0 | 10: clk1 p10=1 | 15: clk0 | 20: clk1 p20=2"},
        {Edge::RISING_AND_FALLING, Reset::NONE, true, ns(10),
         "rst1 on | 5: clk1 | 10: clk0 rst0 p10=2 | 15: clk1 p15=3 | 20: clk0 p20=4"},
    };
    for (const Case& c : cases) {
        Bench b;
        Clock* clock = b.clock(c.reset);
        clock->setTriggerEvent(c.edge);
        clock->getRegAttribs().resetActive = RegisterAttributes::Active(c.activeHigh);
        clock->setMinResetTime(c.minResetTime);
        // Behind logic, so that a process which runs before the evaluation sees a stale value.
        const NodePort count = b.slice(counter(b, clock), 0, 8);
        b.output(count);
        b.addWatcher("p", WaitClock(clock), count);
        b.observe();

        b.start();
        // A clock that triggers on both edges starts low, like one that triggers on the falling
        // edge.
        EXPECT_EQ(b.simulator.getValueOfClock(clock).value, c.edge == Edge::RISING);
        // Ends between the toggles at 20 and 25. The state of 20 is not committed by then, so the
        // log has no final bar.
        b.simulator.advance(ns(22));
        EXPECT_EQ(b.log, c.timeline);
        EXPECT_EQ(b.now(), "22");
        EXPECT_TRUE(b.simulator.getValueOfReset(clock).defined);
        EXPECT_EQ(b.simulator.getValueOfReset(clock).value, !c.activeHigh);

        b.log.clear();
        // Must replay the timeline from time 0, with clock level, reset, registers and processes
        // all back at their start.
        b.simulator.powerOn();
        b.simulator.advance(ns(22));
        EXPECT_EQ(b.log, c.timeline) << "after a second power-on";
    }
}

TEST(ReferenceSimulator, RunsEachClockOnItsOwnEdgesAtExactTimes) {
    Bench b;
    Clock* root = b.clock(Reset::NONE);
    Clock* inverted = b.circuit.createDerivedClock(root);
    inverted->setTriggerEvent(Edge::FALLING);
    DerivedClock* fast = b.circuit.createDerivedClock(root);
    // Gives a period of 20/3 ns. Three of these are exactly 20 ns, so the third edge must coincide
    // with the second edge of the root clock; rounded times could drift apart.
    fast->setFrequencyMultiplier({3, 2});
    b.addWatcher("r", WaitClock(root), counter(b, root));
    b.addWatcher("i", WaitClock(inverted), counter(b, inverted));
    b.addWatcher("f", WaitClock(fast), counter(b, fast));

    b.start();
    b.simulator.advance(ns(20));
    // The falling edges of the shared 10 ns waveform are at 5 and 15, so the inverted clock counts
    // there. At 20 both other watchers resume, in the order in which they last suspended: r at 10,
    // f at 40/3.
    EXPECT_EQ(b.log, "r0=0 i0=0 f0=0 i5=1 f20/3=1 r10=1 f40/3=2 i15=2 r20=2 f20=3");
}

TEST(ReferenceSimulator, ChecksBeforehandThatEveryTimeOfARunFits) {
    // Half a period is d/2 s: the time of each odd toggle has the numerator d times its count. A run of 614 cycles
    // ends at the 1229th toggle, the last whose time fits. One of 615 ends before 2^64 s, at 615 d, but its 1231st
    // toggle comes at 1231 d / 2.
    constexpr uint64_t PERIOD = 15'000'000'000'000'001;
    const auto run = [](Bench& b, uint64_t cycles) { b.simulator.advance(ClockRational(cycles) * PERIOD); };
    {
        Bench b;
        Clock* clock = b.circuit.createClock<RootClock>("slow", ClockRational(1, PERIOD));
        clock->getRegAttribs().resetType = Reset::NONE;
        counter(b, clock);
        EXPECT_NO_THROW(sim::ReferenceSimulator::checkTimesFit(*clock, ClockRational(614) * PERIOD));
        EXPECT_ERROR(utils::DesignError, "'slow' would be 18465000000000001231/2 s",
                     sim::ReferenceSimulator::checkTimesFit(*clock, ClockRational(615) * PERIOD));
        // In whole seconds: just before toggle 1230, and just after 1231, where the last toggle's time, 616 d, fits.
        EXPECT_NO_THROW(sim::ReferenceSimulator::checkTimesFit(*clock, 615 * PERIOD - 1));
        EXPECT_ERROR(utils::DesignError, "'slow' would be 18465000000000001231/2 s",
                     sim::ReferenceSimulator::checkTimesFit(*clock, 9'232'500'000'000'000'616ULL));

        // What the check foresees is what the run computes.
        b.start();
        run(b, 614);
        EXPECT_EQ(b.simulator.getCurrentSimulationTime(), ClockRational(614) * PERIOD);
        // Sets the time back to 0, so that the 615 cycles count from the start and not from the
        // end of the previous run.
        b.simulator.powerOn();
        EXPECT_ERROR(utils::RationalOverflow, "18465000000000001231/2", run(b, 615));

        // A reset of more cycles than the run has, too.
        clock->setMinResetCycles(1229);
        EXPECT_NO_THROW(sim::ReferenceSimulator::checkTimesFit(*clock, PERIOD));
        clock->setMinResetCycles(1230);
        EXPECT_ERROR(utils::DesignError, "would be 18450000000000001230/1 s",
                     sim::ReferenceSimulator::checkTimesFit(*clock, PERIOD));
    }

    // Half a period of 2^63 Hz is 2^-64 s.
    const std::pair<ClockRational, const char*> frequencies[] = {
        {(uint64_t{1} << 63) - 1, nullptr},
        {{UINT64_MAX, 2}, nullptr},
        {uint64_t{1} << 63, "Half a period of the clock 'fast' would be 1/18446744073709551616 s"},
        {UINT64_MAX, "would be 1/36893488147419103230 s"},
    };
    // Half a period is 1/(2f), so twice the frequency's numerator must fit into 64 bits unless its
    // denominator cancels the factor. For 2^63 - 1 the result is 1/(2^64 - 2), and for
    // UINT64_MAX/2 it is 1/UINT64_MAX; both still fit.
    for (const auto& [frequency, complaint] : frequencies) {
        Bench b;
        const Clock* clock = b.circuit.createClock<RootClock>("fast", frequency);
        if (complaint) {
            EXPECT_ERROR(utils::DesignError, complaint, sim::ReferenceSimulator::checkHalfPeriodFits(*clock));
            // Even a run of length 0 is refused, as the half period itself cannot be represented.
            EXPECT_ERROR(utils::DesignError, complaint, sim::ReferenceSimulator::checkTimesFit(*clock, 0));
        } else {
            EXPECT_NO_THROW(sim::ReferenceSimulator::checkTimesFit(*clock, ClockRational(1000) / frequency))
                << frequency;
        }
    }
}

// A process may wait on a clock that drives no register. For the nine pairs of trigger events of
// parent and derived clock, its wake-up times must equal those of a clock that does drive one.
TEST(ReferenceSimulator, WaitsOnAnUnusedClockAsIfItWereUsed) {
    for (const Edge parentEdge : {Edge::RISING, Edge::FALLING, Edge::RISING_AND_FALLING}) {
        for (const Edge edge : {Edge::RISING, Edge::FALLING, Edge::RISING_AND_FALLING}) {
            Bench used;
            Bench unused;
            for (Bench* b : {&used, &unused}) {
                Clock* parent = b->clock(Reset::NONE);
                parent->setTriggerEvent(parentEdge);
                Clock* clock = b->circuit.createDerivedClock(parent);
                clock->setTriggerEvent(edge);
                // The counter is the sole difference between the two benches.
                if (b == &used)
                    counter(*b, clock);
                b->addWatcher("p", WaitClock(clock));
                b->start();
                b->simulator.advance(ns(30));
            }
            EXPECT_EQ(unused.log, used.log);
        }
    }
}

TEST(ReferenceSimulator, ResumesInTheOrderOfSuspensionWhateverTheWait) {
    Bench b;
    Clock* clock = b.clock(Reset::NONE);
    counter(b, clock);
    Clock* unused = b.clock();
    // At 15 this process starts to wait for the edge at 20, after the three watchers have
    // suspended at 10, so it resumes behind them. The wait of 0 then puts it at the end of the
    // queue for the same time: "again" follows without a new tick.
    b.simulator.addSimulationProcess([&]() -> SimProcess {
        co_await WaitFor(ns(15));
        co_await WaitClock(unused);
        b.note("late");
        co_await WaitFor(0);
        b.note("again");
    });
    b.addWatcher("t", WaitFor(ns(10)));
    b.addWatcher("c", WaitClock(clock));
    b.addWatcher("u", WaitClock(unused));
    b.observe();

    b.start();
    b.simulator.advance(ns(20));
    EXPECT_EQ(b.log,
              "rst1 rst0 on t0 c0 u0 | 5: clk0 | 10: clk1 t10 c10 u10 | 15: clk0 | 20: clk1 t20 c20 u20 late again");
    // Waiting on a clock does not make it part of the simulation: its level and reset stay
    // undefined, and it reports no callbacks.
    EXPECT_FALSE(b.simulator.getValueOfClock(unused).defined);
    EXPECT_FALSE(b.simulator.getValueOfReset(unused).defined);
}

TEST(ReferenceSimulator, StopsAtAnAbortUntilTheNextEvent) {
    Bench b;
    b.addWatcher("a", WaitFor(ns(10)));
    // Added between the two watchers, so that at 10 the abort comes after a has resumed and before
    // b has.
    b.simulator.addSimulationProcess([&]() -> SimProcess {
        co_await WaitFor(ns(10));
        b.simulator.abort();
    });
    b.addWatcher("b", WaitFor(ns(10)));

    b.start();
    b.simulator.advance(ns(100));
    // The abort still holds, so this call must not move the time.
    b.simulator.advance(ns(100));
    EXPECT_EQ(b.now(), "10");
    // Ends the abort and goes on to the event at 20. The resumption of b that was due at 10 is not
    // made up for: b appears in the log at 0 alone.
    b.simulator.advanceEvent();
    b.simulator.advance(ns(10));
    EXPECT_EQ(b.log, "a0 b0 a10 a20 a30");
}

TEST(ReferenceSimulator, TakesOverTheProcessesOfTheCircuitUnlessToldNotTo) {
    for (const bool ignore : {false, true}) {
        Bench b;
        b.circuit.addSimulationProcess([&]() -> SimProcess {
            b.note("ran");
            co_return;
        });
        b.simulator.compileProgram(b.circuit, {}, ignore);
        b.simulator.powerOn();
        // Starts the process if there is one. With no clock there is no later event, so the time
        // stays 0 and the 7 ns below count from there.
        b.simulator.advanceEvent();
        b.simulator.advance(ns(7));
        EXPECT_EQ(b.log, ignore ? "" : "ran");
        EXPECT_EQ(b.now(), "7");
    }
}

TEST(ReferenceSimulator, RejectsWhatItDoesNotSupport) {
    // The counters matter here: they put both clocks, each with a reset of its own, to use.
    Bench twoResets;
    counter(twoResets, twoResets.clock());
    counter(twoResets, twoResets.clock());
    EXPECT_ERROR(utils::InternalError, "For now, only one reset is supported!", twoResets.start());

    Bench b;
    b.addWatcher("w", sim::WaitUntil([] { return true; }));
    EXPECT_ERROR(utils::InternalError, "Not implemented yet!", b.start());
    // The error left from within a running process, and the current context must have been taken
    // down on the way out.
    EXPECT_EQ(sim::SimulationContext::current(), nullptr);
}

TEST(SigHandle, DrivesThePinBehindASignalAndReadsTheEffectAtOnce) {
    Bench b;
    const SigHandle in(b.signal(b.signal(b.input(3, "in"))));
    const SigHandle out(b.logic(Node_Logic::NOT, in.getOutput()));
    const SigHandle empty(b.input(0));
    b.output(out.getOutput());
    b.observe();
    b.simulator.addSimulationProcess([&]() -> SimProcess {
        in = 13;
        // Of 13 = 1101 the pin keeps the low three bits, 101, and the inverse is 010 = 2. The read
        // needs no clock edge or commit in between.
        EXPECT_TRUE(out == 2 && out.allDefined());
        // Assigning one handle to another copies the value, not the reference: the pin takes over
        // 010 from the output.
        SigHandle{in} = SigHandle{out};
        in = stateFromText("0X0");
        // The inverse of 0X0 is 1X1, so bits 0 and 2 are defined: 4 + 1.
        EXPECT_EQ(out.defined(), 5u);
        EXPECT_FALSE(out.allDefined());
        in.invalidate();
        EXPECT_EQ(stateToText(out.eval()), "XXX");
        // A value without bits has nothing to store and counts as fully defined. The log below has
        // no entry for this override.
        empty = 1;
        EXPECT_TRUE(empty == 0 && empty.defined() == 0 && empty.allDefined());
        co_return;
    });
    b.start();
    // The entries carry the name of the pin, although the handle refers to a signal two steps
    // behind it.
    EXPECT_EQ(b.log, "on in<-101 in<-010 in<-0X0 in<-XXX");
}

TEST(SigHandle, CarriesBigIntegersAndRejectsMisuse) {
    using boost::multiprecision::cpp_int;
    GraphBuilder g;
    const SigHandle wide(g.input(65));
    const SigHandle computed(g.slice(wide.getOutput(), 1, 64));
    // Connected to nothing, so it gets no place in the compiled program.
    const SigHandle notCompiled(g.constant("11"));
    g.output(computed.getOutput());

    runProcess(g.circuit, [&]() -> SimProcess {
        const cpp_int top = cpp_int(1) << 64;
        // 3 * 2^64 + 6 has bit 65 set, which a pin of 65 bits drops, leaving 2^64 + 6. The slice
        // from bit 1 on halves this to 2^63 + 3.
        wide = cpp_int(3 * top + 6);
        EXPECT_EQ(wide.toBigInt<cpp_int>(), top + 6);
        EXPECT_EQ(computed.value(), (uint64_t{1} << 63) + 3);
        // Zero must also clear the upper block, where the previous value left bit 64 set.
        wide = cpp_int(0);
        EXPECT_EQ(stateToText(wide.eval()), std::string(65, '0'));

        // Surplus bits are dropped within the last block of 64, but 2^128 would need a third block
        // where 65 bits have two.
        EXPECT_ERROR(utils::InternalError, "offset < state.getNumBlocks()", wide = cpp_int(top * top));
        EXPECT_ERROR(utils::InternalError, "width <= 64", wide = 1);
        EXPECT_ERROR(utils::InternalError, "width <= 64", wide.value());
        EXPECT_ERROR(utils::InternalError, "newState.size()", wide = stateFromText("1"));
        EXPECT_ERROR(utils::DesignError, "Only io pin outputs allow run time overrides", computed = 1);
        EXPECT_ERROR(utils::DesignError, "not part of the simulation", notCompiled.value());
        EXPECT_ERROR(utils::DesignError, "not part of the simulation", notCompiled.allDefined());
        // Unlike value() and allDefined(), eval() does not throw here but gives an empty state.
        EXPECT_EQ(notCompiled.eval().size(), 0u);
        // This pin was created after the circuit had been compiled, so the program does not know
        // it.
        EXPECT_ERROR(utils::InternalError, "nodeToInternalOffset.end()", SigHandle{g.input(1)} = 1);
        co_return;
    });
    // runProcess has returned, so no simulation is current and the handle has nothing to read
    // from.
    EXPECT_ERROR(utils::DesignError, "need a running simulation", computed.value());
}

} // namespace
} // namespace tsvl::test
