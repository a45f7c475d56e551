#include "support/Errors.h"
#include "support/Files.h"
#include "tsvl/hlim/coreNodes/Node_Pin.h"
#include "tsvl/hlim/coreNodes/Node_Register.h"
#include "tsvl/hlim/support/HookEvaluator.h"
#include "tsvl/hlim/support/RandomCircuit.h"
#include "tsvl/hlim/supportNodes/Node_Memory.h"
#include "tsvl/simulation/support/ProcessRunner.h"

#include <gmock/gmock.h>

namespace tsvl::test {
namespace {

using namespace hlim;
using sim::BitVectorState;
using sim::SigHandle;

/// Does to a plain evaluation of all hooks whatever happens to the simulator, and compares the two at every commit:
/// all outputs and internal states, down to the values of undefined bits.
class Shadow final : public sim::SimulatorCallbacks {
public:
    Shadow(Circuit& circuit, sim::Simulator& simulator)
        : m_nodes(Subnet::allForSimulation(circuit)), m_hooks(m_nodes), m_simulator(simulator) {
        simulator.addCallbacks(this);
    }

    size_t numCommits = 0;

    void powerOn() { m_hooks.powerOn(); }

private:
    void onReset(const Clock* clock, bool level) override {
        m_hooks.setReset(level == (clock->getRegAttribs().resetActive == RegisterAttributes::Active::HIGH));
        m_stale = true;
    }

    void onClock(const Clock*, bool level) override {
        m_hooks.clockEdge([&](const Clock& clock) {
            const auto edge = level ? Clock::TriggerEvent::RISING : Clock::TriggerEvent::FALLING;
            return clock.getTriggerEvent() == edge || clock.getTriggerEvent() == Clock::TriggerEvent::RISING_AND_FALLING;
        });
        m_stale = true;
    }

    void onSimProcOutputOverridden(const NodePort& pin, const BitVectorState& value) override {
        if (std::exchange(m_stale, false))
            m_hooks.evaluate();
        m_hooks.setInput(pin.node, value);
    }

    void onSimProcOutputRead(const NodePort&, const BitVectorState&) override { m_hooks.evaluate(); }

    void onCommitState() override {
        m_hooks.evaluate();
        ++numCommits;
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

    Subnet m_nodes;
    HookEvaluator m_hooks;
    sim::Simulator& m_simulator;
    bool m_stale = false;
};

TEST(Program, AgreesWithThePlainEvaluationOfAllHooksOnRandomCircuits) {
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
                    if (random() % oneIn == 0)
                        pin = stimulus[i];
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
        EXPECT_GE(shadow.numCommits, 10u);
    }
}

} // namespace
} // namespace tsvl::test
