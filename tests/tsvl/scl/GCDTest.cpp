/*
 * Feeds operand pairs through the stream interface of the GCD component and compares the results
 * with std::gcd. GCDBench connects both handshakes to pins, so that a test plays sender and
 * receiver. In each cycle the inputs are set first, the outputs are read next and the tick comes
 * last; a transfer counts if valid and ready meet in that cycle.
 */
#include "tsvl/scl/GCD.h"

#include "tsvl/frontend/support/TestBench.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>

namespace tsvl::test {
namespace {

struct GCDBench : TestBench {
    GCDBench(BitWidth width, size_t stepsPerCycle) : a(width), b(width) {
        scl::GCDOperands operands{a, b, offering, {}};
        scl::StreamSource<BVec> result = scl::binaryGCD(operands, stepsPerCycle);
        result.ready = taking;
        // This has to follow binaryGCD(), as ready is the operand field that flows back to the
        // sender.
        accepting.emplace(operands.ready);
        done.emplace(result.valid);
        divisor.emplace(result);
    }

    const InputPins a;
    const InputPins b;
    const InputPin offering;
    const InputPin taking;
    std::optional<OutputPin> accepting;
    std::optional<OutputPin> done;
    std::optional<OutputPins> divisor;
};

/// Streams all pairs without a single 0 through the component, with random stalls on both sides.
void expectMatchesSoftware(BitWidth width, size_t stepsPerCycle, bool postprocess) {
    GCDBench bench(width, stepsPerCycle);
    if (postprocess)
        bench.design.postprocess();
    bench.start();

    // Here std::gcd gives 0. Four bits make 15 * 15 + 1 = 226 pairs.
    std::deque<std::pair<uint64_t, uint64_t>> pairs{{0, 0}};
    for (uint64_t a = 1; a < width.count(); ++a)
        for (uint64_t b = 1; b < width.count(); ++b)
            pairs.emplace_back(a, b);

    std::mt19937 random(1);
    size_t sent = 0;
    size_t received = 0;
    for (size_t cycle = 0; received < pairs.size(); ++cycle) {
        // Ends the loop if a pair gets lost or the component hangs.
        ASSERT_LT(cycle, 30 * pairs.size());
        const bool offer = sent < pairs.size() && random() % 4;
        const bool take = random() % 4;
        // The remainder keeps the index in range once all pairs are sent and offer stays false.
        bench.set(bench.a, pairs[sent % pairs.size()].first);
        bench.set(bench.b, pairs[sent % pairs.size()].second);
        bench.set(bench.offering, offer);
        bench.set(bench.taking, take);

        sent += offer && bench.get(*bench.accepting).value();
        if (take && bench.get(*bench.done).value()) {
            // Results have to arrive in the order of the operands.
            const auto [a, b] = pairs[received++];
            ASSERT_EQ(bench.get(*bench.divisor), std::gcd(a, b)) << a << ", " << b;
        }
        bench.tick();
    }
}

TEST(BinaryGCD, AgreesWithTheStandardLibraryOnAllPairs) {
    for (const auto& [width, stepsPerCycle] : {std::pair{1_b, 1}, {2_b, 1}, {4_b, 1}, {5_b, 3}})
        for (const bool postprocess : {false, true}) {
            SCOPED_TRACE(testing::PrintToString(std::tuple(width.bits(), stepsPerCycle, postprocess)));
            expectMatchesSoftware(width, stepsPerCycle, postprocess);
        }
}

TEST(BinaryGCD, AnswersInTheSameCycleIfItsStepsSuffice) {
    GCDBench bench(8_b, 1);
    bench.start();
    bench.set(bench.a, 15);
    bench.set(bench.b, 5);
    bench.set(bench.offering, 1);
    // No tick has passed, so the answer comes straight from the inputs.
    EXPECT_EQ(bench.get(*bench.done), 1u);
    EXPECT_EQ(bench.get(*bench.divisor), 5u);
}

} // namespace
} // namespace tsvl::test
