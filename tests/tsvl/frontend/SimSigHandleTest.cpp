/*
 * Reads, drives and annotates signals through simu and its companions in two settings. In a
 * running simulation a coroutine process sets pins and waits for clock edges. During construction
 * there is no time: simu evaluates the logic on demand from overrides and reset values, and
 * waiting is an error.
 */
#include "tsvl/frontend/SimSigHandle.h"

#include "support/Errors.h"
#include "tsvl/frontend/Memory.h"
#include "tsvl/frontend/Operators.h"
#include "tsvl/frontend/support/TestBench.h"
#include "tsvl/hlim/coreNodes/Node_Pin.h"
#include "tsvl/simulation/support/ProcessRunner.h"

#include <gmock/gmock.h>

namespace tsvl::test {
namespace {

using hlim::ClockRational;
using utils::DesignError;
using utils::InternalError;

TEST(SimSigHandle, DrivesInputsAndReadsAnySignal) {
    TestBench bench;
    const InputPins pin(8_b);
    const BVec in = pin;
    const BVec sum = in + 1;
    const OutputPins out(reg(sum));
    bench.design.postprocess();

    runProcess(bench.design.getCircuit(), [&]() -> SimProcess {
        // Writing to a signal read straight from an input pin drives that pin.
        simu(in) = 4;
        EXPECT_EQ(simu(sum).value(), 5u);
        co_await onClk(bench.clock);
        // Set after the edge, so the register still holds the 5 it sampled, while the sum already
        // follows with 8.
        simu(pin) = 7;
        EXPECT_EQ(simu(out).value(), 5u);
        EXPECT_EQ(simu(sum).value(), 8u);
        EXPECT_ERROR(DesignError, "Only io pin outputs", simu(out) = 1);
    });

    // Without a driver the output pin has nothing to read.
    out.getNode()->disconnectInput(0);
    EXPECT_ERROR(DesignError, "Can't read unbound output pin!", simu(out));
    EXPECT_ERROR(DesignError, "driver.node != nullptr", simu(BVec()));
}

TEST(SimSigHandle, PlacesAnnotationsByClockCycles) {
    // Stores the times in the order of the calls, not sorted by time. It is declared before the
    // runner, which gets a plain pointer to it, and so outlives it.
    struct Observer : sim::SimulatorCallbacks {
        void onAnnotationStart(const ClockRational& time, const std::string&, const std::string&) override {
            times.push_back(time);
        }
        void onAnnotationEnd(const ClockRational& time, const std::string&) override { times.push_back(time); }
        std::vector<ClockRational> times;
    } observer;

    TestBench bench;
    EXPECT_ERROR(DesignError, "Can only annotate if running an actual simulation!", simAnnotationEnd("a"));

    ProcessRunner runner(bench.design.getCircuit());
    runner.simulator.addCallbacks(&observer);
    runner.run([&]() -> SimProcess {
        // WaitFor takes a duration, so the current time is subtracted to arrive at exactly 1 us,
        // which is 100 cycles.
        co_await sim::WaitFor(ClockRational(1, 1'000'000) - runner.simulator.getCurrentSimulationTime());
        simAnnotationStart("a", "now");
        simAnnotationEndDelayed("a", bench.clock, 2);
        simAnnotationStartDelayed("b", "earlier", bench.clock, -2);
        simAnnotationEnd("b");
        // Going back 100 cycles would land exactly on time zero, and that is refused too.
        EXPECT_ERROR(DesignError, "before simulation start", simAnnotationStartDelayed("c", "", bench.clock, -100));
    });

    const auto cycles = [](uint64_t count) { return ClockRational(count, 100'000'000); };
    // Delayed annotations are reported at the time of the call with a shifted time, so 102 comes
    // before 98.
    EXPECT_THAT(observer.times, testing::ElementsAre(cycles(100), cycles(102), cycles(98), cycles(100)));
}

std::string bitsOf(const ElementarySignal& signal) {
    return stateToText(simu(signal).eval());
}

TEST(ConstructionTimeSimulation, EvaluatesLogicWithOverridesAndResetValues) {
    TestBench bench;
    const BVec in = InputPins(4_b);
    // The reset value is itself logic and has to be evaluated first: 2 + 1 gives 0011.
    const BVec withReset = reg(in, BVec("b0010") + 1);
    const BVec chained = reg(in, withReset);
    const BVec withoutReset = reg(in);
    const BVec sum = in + withReset;
    Memory<BVec> memory;
    memory.setup(128, in);
    memory.initZero();
    // Reads address 3, the reset value, from the zeroed memory.
    const BVec word = memory[withReset].read();
    memory[in] = in;
    Bit fallback = BitDefaultValue(Bit('1'));
    const size_t numNodes = bench.design.getCircuit().getNodes().size();

    EXPECT_EQ(bitsOf(sum), "XXXX");
    EXPECT_EQ(bitsOf(withReset), "0011");
    EXPECT_EQ(bitsOf(chained), "0011");
    EXPECT_EQ(bitsOf(word), "0000");
    EXPECT_EQ(bitsOf(fallback), "1");
    simu(in) = 4;
    EXPECT_EQ(bitsOf(sum), "0111");
    EXPECT_EQ(bitsOf(withoutReset), "XXXX");
    // A register may be overridden here, unlike in a running simulation. The sum becomes 4 + 8,
    // which is 1100.
    simu(withReset) = 8;
    EXPECT_EQ(bitsOf(sum), "1100");
    // Evaluating must not leave helper nodes in the design.
    EXPECT_EQ(bench.design.getCircuit().getNodes().size(), numNodes);

    EXPECT_EQ(bitsOf(BVec(3_b)), "XXX");
    simu(in) = sim::BitVectorState(5);
    // The override has 5 bits for a 4-bit signal. This is noticed when the value is used, not when
    // it is set.
    EXPECT_ERROR(InternalError, "type.width == it->second.size()", bitsOf(sum));
}

TEST(ConstructionTimeSimulation, LetsNoProcessWait) {
    const TestBench bench;
    // The captures live in the lambda object and not in the coroutine, so the lambda needs a name
    // to outlive the process.
    const auto wait = [&]() -> SimProcess { co_await onClk(bench.clock); };
    EXPECT_ERROR(InternalError, "outside of simulation", wait().resume());
}

} // namespace
} // namespace tsvl::test
