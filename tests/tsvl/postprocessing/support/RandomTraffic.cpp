/*
 * Drives clocked graphs with seeded random input and checks that a transformed design still
 * behaves like an untouched one. Both copies come from the same design function and run with the
 * same seed, so their traces can be compared cycle by cycle as text.
 */
#include "tsvl/postprocessing/support/RandomTraffic.h"

#include "tsvl/hlim/coreNodes/Node_Pin.h"
#include "tsvl/hlim/coreNodes/Node_Register.h"
#include "tsvl/postprocessing/DefaultPostprocessing.h"
#include "tsvl/simulation/support/ProcessRunner.h"
#include "tsvl/state/support/StateText.h"

#include <gtest/gtest.h>

#include <random>

namespace tsvl::test {

using namespace hlim;

// Chains the stages on one clock, each fed by the one before. With zero stages, `data` comes back
// unchanged.
NodePort ClockedGraph::movable(NodePort data, size_t stages, NodePort resetValue, NodePort enable) {
    for (size_t i = 0; i < stages; ++i) {
        data = reg(clk, data, resetValue, enable);
        nodeCast<Node_Register>(data.node)->addFlags(Node_Register::ALLOW_RETIMING_FORWARD |
                                                     Node_Register::ALLOW_RETIMING_BACKWARD);
    }
    return data;
}

std::vector<std::string> runRandomTraffic(ClockedGraph& graph, size_t cycles, uint64_t seed) {
    std::vector<std::string> trace(cycles);
    std::mt19937_64 random(seed);
    runProcess(graph.circuit, [&]() -> SimProcess {
        for (std::string& bits : trace) {
            // One draw per pin, in list order, so a transform that reorders, adds or removes input
            // pins would give the two copies different stimuli.
            for (Node_Pin* pin : graph.inputs)
                sim::SigHandle({pin, 0}) = random();
            // External memories answer from processes of their own.
            co_await sim::WaitFor(ClockRational(1, 4) / graph.clk->getAbsoluteFrequency());
            for (const Node_Pin* pin : graph.outputs)
                bits += stateToText(sim::SigHandle(pin->getDriver(0)).eval());
            co_await sim::WaitClock(graph.clk);
        }
    });
    return trace;
}

void expectSameDefinedBits(const GraphAction& design, const GraphAction& transform, size_t cycles, uint64_t seed) {
    ClockedGraph original;
    ClockedGraph transformed;
    design(original);
    design(transformed);
    transform(transformed);
    const std::vector<std::string> expected = runRandomTraffic(original, cycles, seed);
    const std::vector<std::string> actual = runRandomTraffic(transformed, cycles, seed);

    size_t definedBits = 0;
    for (size_t cycle = 0; cycle < cycles; ++cycle) {
        std::string masked = actual[cycle];
        // Undefined expected bits accept anything: expected "1X0" and actual "110" match, but
        // actual "X10" becomes "XX0" and fails. Stopping at the shorter text leaves a length
        // difference for the assertion to catch.
        for (size_t i = 0; i < std::min(masked.size(), expected[cycle].size()); ++i)
            if (expected[cycle][i] == 'X')
                masked[i] = 'X';
            else
                ++definedBits;
        ASSERT_EQ(masked, expected[cycle]) << "in cycle " << cycle;
    }
    // Exactly half is not enough: for 10 cycles of 8 bits, 40 defined bits fail and 41 pass.
    EXPECT_GT(2 * definedBits, cycles * expected.front().size()) << "too little was compared";
}

void postprocess(ClockedGraph& graph) {
    graph.circuit.postprocess(DefaultPostprocessing());
}

} // namespace tsvl::test
