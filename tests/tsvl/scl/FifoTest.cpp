/*
 * Simulates a generated FIFO next to a std::deque and demands the same contents, size and flags
 * cycle by cycle. FifoBench wires the FIFO to pins; expectMatchesDeque() reads flags and head,
 * then steps both sides with the same random push and pop. Further tests provoke the overflow and
 * underflow messages, look into the node group for the recorded choice, and call the methods in a
 * wrong order.
 */
#include "tsvl/scl/Fifo.h"

#include "support/Errors.h"
#include "tsvl/frontend/support/TestBench.h"

#include <gmock/gmock.h>

#include <deque>
#include <random>

namespace tsvl::test {
namespace {

using utils::DesignError;

/// A FIFO of a vector and a bit, which the pins show as one number.
struct FifoBench : TestBench {
    using Element = std::tuple<BVec, Bit>;

    FifoBench(size_t minDepth, size_t level, bool popBuiltFirst) {
        // The low seven bits travel as the vector and the top bit on its own; pack(head) has to
        // give the pushed number again.
        const Element pushed(BVec(in)(0, 7), BVec(in).msb());
        Element head;
        scl::Fifo<Element> fifo;
        fifo.setup(minDepth, pushed);
        if (popBuiltFirst)
            fifo.pop(head, popping);
        fifo.push(pushed, pushing);
        if (!popBuiltFirst)
            fifo.pop(head, popping);

        out.emplace(pack(head));
        size.emplace(fifo.size());
        // The first argument becomes the top bit: full counts 4, almost full 2 and empty 1.
        flags.emplace(pack(fifo.full(), fifo.almostFull(level), fifo.empty()));
    }

    void step(bool push, bool pop, uint64_t value) {
        set(pushing, push);
        set(popping, pop);
        set(in, value);
        tick();
    }

    const InputPins in{8_b};
    const InputPin pushing;
    const InputPin popping;
    std::optional<OutputPins> out;
    std::optional<OutputPins> size;
    std::optional<OutputPins> flags;
};

void expectMatchesDeque(size_t minDepth, size_t depth, bool popBuiltFirst, bool postprocess) {
    // At depth 8 the level is 2, so almost full starts at 6 elements; at depths 1 and 2 it is 0
    // and the flag equals full.
    const size_t level = depth / 4;
    FifoBench bench(minDepth, level, popBuiltFirst);
    if (postprocess)
        bench.design.postprocess();
    bench.start();

    std::mt19937 random(1);
    std::deque<uint64_t> model;
    size_t timesFull = 0;
    for (size_t cycle = 0; cycle < 12 * depth + 200; ++cycle) {
        const bool full = model.size() == depth;
        timesFull += full;
        ASSERT_EQ(bench.get(*bench.flags), full * 4 + (model.size() + level >= depth) * 2 + model.empty()) << cycle;
        // The head shows before it is popped, but is not compared while the FIFO is empty.
        if (!model.empty()) {
            ASSERT_EQ(bench.get(*bench.out), model.front()) << cycle;
        }

        // Draining and filling phases alternate. At depth 8 each lasts 29 cycles; while filling, a
        // push has a chance of 7 in 8 against 2 in 8 for a pop, which drives the FIFO to full.
        const bool filling = cycle / (3 * depth + 5) % 2;
        // The model blocks a push when full and a pop when empty, which is why no assertion may
        // have fired at the end.
        const bool push = !full && random() % 8 < (filling ? 7 : 2);
        const bool pop = !model.empty() && random() % 8 < (filling ? 2 : 7);
        const uint64_t value = random() % 256;
        bench.step(push, pop, value);
        if (push)
            model.push_back(value);
        if (pop)
            model.pop_front();

        // step() leaves its pins set; they go back to 0 before the size and the next flags are
        // read.
        bench.set(bench.pushing, 0);
        bench.set(bench.popping, 0);
        ASSERT_EQ(bench.get(*bench.size), model.size()) << cycle;
    }
    EXPECT_GT(timesFull, 0u);
    EXPECT_THAT(bench.assertions, testing::IsEmpty());
}

TEST(Fifo, BehavesLikeAQueueUnderRandomTraffic) {
    for (const auto& [minDepth, depth] : {std::pair<size_t, size_t>{1, 1}, {2, 2}, {5, 8}, {128, 128}})
        for (const bool popBuiltFirst : {false, true})
            for (const bool postprocess : {false, true}) {
                SCOPED_TRACE(testing::PrintToString(std::tuple(depth, popBuiltFirst, postprocess)));
                expectMatchesDeque(minDepth, depth, popBuiltFirst, postprocess);
            }
}

TEST(Fifo, ReportsOverflowAndUnderflow) {
    FifoBench bench(1, 0, false);
    bench.start();
    bench.step(false, true, 0);
    EXPECT_THAT(bench.assertions, testing::Contains("pop from empty fifo"));

    // Starts over with an empty FIFO, so that the second push is the one too many.
    bench.start();
    bench.step(true, false, 0);
    bench.step(true, false, 0);
    EXPECT_THAT(bench.assertions, testing::Contains("push into full fifo"));
}

TEST(Fifo, RecordsItsChoiceAndFlagsInItsGroup) {
    TestBench bench;
    scl::Fifo<BVec> fifo;
    // Five elements are rounded up to a depth of 8.
    fifo.setup(5, BVec(3_b));
    EXPECT_EQ(fifo.almostFull(1).getName(), "almost_full_0");
    EXPECT_EQ(fifo.almostFull(2).getName(), "almost_full_1");

    const hlim::NodeGroup* group = bench.design.getCircuit().getRootNodeGroup()->findChild("scl_fifo0");
    const auto& meta = dynamic_cast<const scl::FifoMeta&>(*group->getMetaInfo());
    EXPECT_EQ(meta.fifoChoice.readDepth, 8u);
    EXPECT_EQ(meta.almostFullFlags.at(1).level, "almost_full_level_1");
    EXPECT_EQ(group->findChild("scl_memory0")->getProperties()["readLatency"].as<uint64_t>(), 1u);
}

TEST(Fifo, RefusesCallsOutOfOrder) {
    const TestBench bench;
    BVec word(4_b);
    scl::Fifo<BVec> fifo;
    EXPECT_ERROR(DesignError, "fifo not initialized", fifo.push(word, '1'));
    EXPECT_ERROR(DesignError, "fifo not initialized", fifo.pop(word, '1'));
    EXPECT_ERROR(DesignError, "fifo not initialized", fifo.size());
    // The refused setup leaves the FIFO uninitialized, so the one below still succeeds.
    EXPECT_ERROR(DesignError, "only works for power of 2 depths", fifo.setup(0, word));

    fifo.setup(4, word);
    fifo.push(word, '1');
    fifo.pop(word, '1');
    EXPECT_ERROR(DesignError, "fifo already initialized", fifo.setup(4, word));
    EXPECT_ERROR(DesignError, "fifo push port already constructed", fifo.push(word, '1'));
    EXPECT_ERROR(DesignError, "fifo pop port already constructed", fifo.pop(word, '1'));
}

} // namespace
} // namespace tsvl::test
