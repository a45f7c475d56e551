/*
 * Compares the compiled simulator with a direct evaluation of the node hooks on generated
 * circuits, then pins down single cases such as write order, values read in place, rejected nodes,
 * deep graphs and bit packing. In the random test a process drives the pins, and callbacks carry
 * the overrides, resets and clock edges over to Shadow, which replays them on its own state and
 * compares at the commits. The smaller circuit tests build a graph, run or statically evaluate it,
 * and check the result. Graph and clock settings must be complete before a ProcessRunner is
 * constructed, because its constructor compiles the circuit.
 */
#include "support/Errors.h"
#include "tsvl/hlim/coreNodes/Node_ClkRst2Signal.h"
#include "tsvl/hlim/coreNodes/Node_Pin.h"
#include "tsvl/hlim/support/HookEvaluator.h"
#include "tsvl/hlim/support/RandomCircuit.h"
#include "tsvl/hlim/supportNodes/Node_Default.h"
#include "tsvl/hlim/supportNodes/Node_External.h"
#include "tsvl/hlim/supportNodes/Node_MemPort.h"
#include "tsvl/hlim/supportNodes/Node_Memory.h"
#include "tsvl/hlim/supportNodes/Node_SignalTap.h"
#include "tsvl/simulation/BitAllocator.h"
#include "tsvl/simulation/StaticEvaluation.h"
#include "tsvl/simulation/support/ProcessRunner.h"
#include "tsvl/state/support/StateText.h"

#include <gmock/gmock.h>

namespace tsvl::test {
namespace {

using namespace hlim;
using sim::BitVectorState;
using sim::SigHandle;
using testing::ElementsAre;

/// Does to a plain evaluation of all hooks whatever happens to the simulator, and compares the two at every commit:
/// all outputs and internal states, down to the values of undefined bits.
class Shadow final : public sim::SimulatorCallbacks {
public:
    Shadow(Circuit& circuit, sim::Simulator& simulator)
        : m_nodes(Subnet::allForSimulation(circuit)), m_hooks(m_nodes), m_simulator(simulator) {
        simulator.addCallbacks(this);
    }

    size_t numCommits = 0;

    // Has to come before the simulator's own power-on, which already sends reset callbacks; these
    // must reach hooks that have been set back for the new run.
    void powerOn() { m_hooks.powerOn(); }

private:
    // The callback gives the level of the line, while the hooks want to know whether the reset is
    // active. A low level on an active-low reset is false == false, so it is on; a high level
    // there is true == false, so it is off.
    void onReset(const Clock* clock, bool level) override {
        m_hooks.setReset(level == (clock->getRegAttribs().resetActive == RegisterAttributes::Active::HIGH));
        m_stale = true;
    }

    // Which clock toggled is not looked at. The level and a clock's own trigger event decide
    // whether it advances: at level false, clocks on FALLING or on both edges do, those on RISING
    // do not.
    void onClock(const Clock*, bool level) override {
        m_hooks.clockEdge([&](const Clock& clock) {
            const auto edge = level ? Clock::TriggerEvent::RISING : Clock::TriggerEvent::FALLING;
            return clock.getTriggerEvent() == edge ||
                   clock.getTriggerEvent() == Clock::TriggerEvent::RISING_AND_FALLING;
        });
        m_stale = true;
    }

    // After an edge the simulator evaluates the logic before its processes run, so the hooks too
    // must settle with the old pin values before the first new one goes in. Clearing the flag lets
    // further overrides through without an evaluation between them.
    void onSimProcOutputOverridden(const NodePort& pin, const BitVectorState& value) override {
        if (std::exchange(m_stale, false))
            m_hooks.evaluate();
        m_hooks.setInput(pin.node, value);
    }

    // A read makes the simulator settle the logic with the pins driven so far, so the hooks do it
    // at the same point.
    void onSimProcOutputRead(const NodePort&, const BitVectorState&) override { m_hooks.evaluate(); }

    void onCommitState() override {
        m_hooks.evaluate();
        ++numCommits;
        // Comparing ends at the first failure, so that one wrong value does not bury the report
        // under its consequences. Port 0 decides for the whole node whether it is skipped,
        // internal states included.
        for (BaseNode* node : m_nodes)
            if (!testing::Test::HasFailure() && !m_simulator.outputOptimizedAway({node, 0}))
                compare(node);
    }

    void compare(BaseNode* node) {
        for (size_t port = 0; port < node->getNumOutputPorts(); ++port)
            EXPECT_EQ(m_simulator.getValueOfOutput({node, port}), m_hooks.getValue(NodePort{node, port}))
                << node->getTypeName() << ' ' << node->getId() << " at commit " << numCommits;
        for (size_t block = 0; block < node->getInternalStateSizes().size(); ++block)
            EXPECT_EQ(m_simulator.getValueOfInternalState(node, block), m_hooks.getInternalState(node, block))
                << node->getTypeName() << ' ' << node->getId() << " block " << block << " at commit " << numCommits;
    }

    // Must stay declared before m_hooks, which is built from it: members are initialized in the
    // order of declaration.
    Subnet m_nodes;
    HookEvaluator m_hooks;
    sim::Simulator& m_simulator;
    // Set by a reset or a clock edge, until the next override has had the hooks evaluated.
    bool m_stale = false;
};

TEST(Program, AgreesWithThePlainEvaluationOfAllHooksOnRandomCircuits) {
    // The variants repeat with coprime strides, so they meet in changing combinations: trigger
    // event by 3, reset cycles by 4, another trigger event for the last clock by 5, a second
    // power-on by 7. Seed 10, for one, passes event 1 and then gives the last clock event 2.
    for (uint64_t seed = 0; seed < 150 && !HasFailure(); ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        RandomCircuit g(seed, {.triggerEvent = Clock::TriggerEvent(seed % 3)});
        g.getClock()->setMinResetCycles(seed % 4);
        if (seed % 5 == 0)
            g.circuit.getClocks().back()->setTriggerEvent(Clock::TriggerEvent((seed + 1) % 3));

        ProcessRunner runner(g.circuit);
        Shadow shadow(g.circuit, runner.simulator);
        std::mt19937 random(seed);
        const auto drive = [&]() -> SimProcess {
            for (size_t cycle = 0; cycle < 10; ++cycle) {
                // Mostly few inputs change, so that a step that is not woken shows.
                const size_t oneIn = cycle % 4 == 0 ? 1 : 8;
                const std::vector<BitVectorState> stimulus = g.nextStimulus();
                for (size_t i = 0; i < stimulus.size(); ++i) {
                    const SigHandle pin({g.inputs[i], 0});
                    // A remainder by 1 is 0, so cycles 0, 4 and 8 drive every pin.
                    if (random() % oneIn == 0)
                        pin = stimulus[i];
                    // An occasional read amid the overrides forces an evaluation while later pins
                    // still have their old values.
                    if (random() % 32 == 0)
                        (void)pin.eval();
                }
                co_await sim::WaitClock(g.getClock());
            }
        };
        for (size_t run = 0; run < (seed % 7 == 0 ? 2 : 1); ++run) {
            shadow.powerOn();
            runner.run(drive);
        }
        // Guards against a comparison that passes because no commit was reported.
        EXPECT_GE(shadow.numCommits, 10u);
    }
}

// The port that writes 3 has constant inputs, so no change wakes it. Once the other port is off
// again in the fourth cycle, the stored 9 must still turn back into 3.
TEST(Program, RepeatsAWriteThatAnotherPortOverwrote) {
    GraphBuilder g;
    Clock* clock = g.clock();
    Node_Memory* memory = g.memory(BitVectorState(8));
    const NodePort address = g.constant("1");
    const NodePort overwrite = g.inputBit();
    const SigHandle stored(g.readPort(memory, clock, address, 4));
    g.output(stored.getOutput());
    g.writePort(memory, clock, address, g.constant(3, 4));
    g.writePort(memory, clock, address, g.constant(9, 4), overwrite);

    runProcess(g.circuit, [&]() -> SimProcess {
        for (const bool second : {false, true, true, false}) {
            SigHandle{overwrite} = second;
            co_await sim::WaitClock(clock);
            EXPECT_EQ(stored.value(), second ? 9u : 3u);
        }
    });
    // The writes change the simulator's state; the node's own power-on state has to stay
    // undefined.
    EXPECT_FALSE(memory->hasDefinedPowerOnState());
}

TEST(Program, LetsTheLastWriteOfTheChainWinWhicheverPortIsOlder) {
    GraphBuilder g;
    Clock* clock = g.clock();
    Node_Memory* memory = g.memory(stateFromText("00"));
    memory->setNoConflicts();
    const NodePort read = g.readPort(memory, clock, {}, 2);
    g.output(read);
    // Created first but ordered last, this port has to overwrite the 10 with its 01. Running the
    // ports in order of creation would leave 2.
    Node_MemPort* older = g.writePort(memory, clock, {}, g.constant("01"));
    older->orderAfter(g.writePort(memory, clock, {}, g.constant("10")));

    runProcess(g.circuit, [&]() -> SimProcess {
        co_await sim::WaitClock(clock);
        EXPECT_EQ(sim::SigHandle(read).value(), 1u);
    });
}

TEST(Program, ShowsValuesInPlaceAndTheResetLineToTaps) {
    GraphBuilder g;
    Clock* clock = g.clock();
    const NodePort in = g.input(65);
    const NodePort wire = g.signal(g.logic(Node_Logic::NOT, in));
    g.output(wire);
    auto* reset = g.create<Node_ClkRst2Signal>();
    reset->setClock(clock);
    auto* tap = g.create<Node_SignalTap>();
    tap->addMessagePart(Node_SignalTap::SignalPart{uint32_t(tap->addInput({reset, 0}))});
    const NodePort unused = g.constant("1");

    ProcessRunner runner(g.circuit);
    // Taken before the run and read after it, so the view must refer to live storage and not to a
    // copy made here.
    const sim::ValueView view = runner.simulator.getViewOfOutput(wire);
    runner.run([&]() -> SimProcess {
        // The text starts with the highest bit: bit 64 is 0, bits 63 to 2 are 1, bit 1 is
        // undefined and bit 0 is 0.
        SigHandle{in} = stateFromText("0" + std::string(62, '1') + "X0");
        co_return;
    });

    EXPECT_EQ(view.width, 65u);
    // Inverted, bits 64 and 0 are 1 and bits 63 to 2 are 0. The undefined bit 1 holds a 1 as its
    // value, which makes the low word 3, and the mask ~2 marks just this bit as undefined.
    EXPECT_THAT(std::vector(view.value.begin(), view.value.end()), ElementsAre(3, 1));
    EXPECT_THAT(std::vector(view.defined.begin(), view.defined.end()), ElementsAre(~uint64_t{2}, 1));
    // One message per commit: the reset line is high at the first two and low at the last, which
    // run() adds after the process has returned.
    EXPECT_THAT(runner.debugMessages, ElementsAre("1", "1", "0"));
    EXPECT_TRUE(runner.simulator.outputOptimizedAway(wire));
    EXPECT_TRUE(runner.simulator.outputOptimizedAway(unused));
    EXPECT_EQ(runner.simulator.getViewOfOutput(unused).width, 0u);
    EXPECT_EQ(runner.simulator.getValueOfOutput(unused).size(), 0u);
}

class Primitive final : public Node_External {
public:
    Primitive() {
        resizeInputs(1);
        resizeOutputs(1);
        setOutputConnectionType(0, {ConnectionType::BITVEC, 2});
    }
    std::string getTypeName() const override { return "primitive"; }
    std::string getInputName(size_t) const override { return "i"; }
    std::string getOutputName(size_t) const override { return "o"; }
    std::unique_ptr<BaseNode> cloneUnconnected() const override { return std::make_unique<Primitive>(); }
};

// The mask feeds back into the primitive, so the graph is a loop that the evaluation must get
// through. Undefined AND 1 stays undefined, and undefined AND 0 is 0, hence X0.
TEST(Program, LeavesTheOutputsOfAPrimitiveUndefined) {
    GraphBuilder g;
    auto* primitive = g.create<Primitive>();
    const NodePort masked = g.logic(Node_Logic::AND, {primitive, 0}, g.constant("10"));
    primitive->connectInput(0, masked);
    EXPECT_EQ(stateToText(evaluateStatically(g.circuit, masked)), "X0");
}

TEST(Program, PassesOnWhatNodesReject) {
    const std::pair<const char*, std::function<NodePort(GraphBuilder&)>> cases[] = {
        {"more than 64 bits", [](auto& g) { return g.arithmetic(Node_Arithmetic::ADD, g.input(65), g.input(1)); }},
        {"more than 64 bits", [](auto& g) { return g.compare(Node_Compare::EQ, g.input(1), g.input(65)); }},
        {"on booleans",
         [](auto& g) { return g.arithmetic(Node_Arithmetic::ADD, g.constantBit('1'), g.constantBit('1')); }},
        {"Unhandled case", [](auto& g) { return g.compare(Node_Compare::LT, g.constantBit('1'), g.constantBit('1')); }},
        {"different interpretations", [](auto& g) { return g.compare(Node_Compare::EQ, g.inputBit(), g.input(1)); }},
        {"must resolve first",
         [](GraphBuilder& g) {
             return NodePort{g.create<Node_Default>(), 0};
         }},
        {"Assertion failed", [](auto& g) { return g.slice(g.input(8), 4, 5); }},
    };
    for (const auto& [message, build] : cases) {
        GraphBuilder g;
        // The graph is built inside the checked expression, so an error counts whether building or
        // evaluating throws it. The last case slices 5 bits from bit 4 of 8 and ends one bit too
        // far.
        EXPECT_ERROR(utils::InternalError, message, evaluateStatically(g.circuit, build(g)));
    }
}

TEST(Program, CompilesLongChains) {
    GraphBuilder g;
    NodePort value = g.constant("1");
    // Together with the XORs below, the graph gets about 40,000 nodes deep, too deep for a walk
    // that nests one call per node.
    for (size_t i = 0; i < 30'000; ++i)
        value = g.signal(value);
    const NodePort end = value;
    // Since end is 1, each XOR flips the value, and an odd number of them turns 1 into 0. One step
    // lost or doubled would give 1.
    for (size_t i = 0; i < 10'001; ++i)
        value = g.logic(Node_Logic::XOR, value, end);
    EXPECT_EQ(stateToText(evaluateStatically(g.circuit, value)), "0");
}

TEST(BitAllocator, PacksSmallValuesBySizeClass) {
    sim::BitAllocator allocator;
    // The order matters, as the requests share one allocator. Single bits fill word 0; 3 bits take
    // a slot of 4 at 64, so the later 4 land at 68; 17 bits take a slot of 32 at 224, beside the
    // one at 192. 40 bits get a whole word and 65 get two, from 320 to 447. A request for 0 bits
    // uses no space.
    const std::pair<size_t, size_t> requests[] = {{1, 0},    {1, 1},    {3, 64},   {40, 128}, {0, 0}, {32, 192},
                                                  {17, 224}, {32, 256}, {65, 320}, {4, 68},   {1, 2}};
    for (const auto& [bits, offset] : requests)
        EXPECT_EQ(allocator.allocate(bits), offset) << bits;
    // Closes the partly filled words: the next bit opens a new one at 448 although word 0 has
    // room, and the total becomes 448 + 64.
    allocator.flushBuckets();
    EXPECT_EQ(allocator.allocate(1), 448u);
    EXPECT_EQ(allocator.getTotalSize(), 512u);
}

} // namespace
} // namespace tsvl::test
