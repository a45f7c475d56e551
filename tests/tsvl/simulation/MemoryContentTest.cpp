/*
 * Compares MemoryContent with simple models of a memory. One test applies random writes, reads and
 * an invalidation to both the content and a flat bit vector and demands equal results after each
 * step, from a random and from an undefined power-on state. The other uses a size that could not
 * be stored in full.
 */
#include "tsvl/simulation/MemoryContent.h"

#include "tsvl/hlim/Circuit.h"

#include <gtest/gtest.h>

#include <random>

namespace tsvl::sim {
namespace {

/// Most words of this width lie in two pages.
constexpr size_t WIDTH = 20'011;

BitVectorState randomBits(size_t size, std::mt19937_64& rng) {
    BitVectorState bits(size);
    for (const auto plane : {DefaultConfig::VALUE, DefaultConfig::DEFINED})
        for (size_t start = 0; start < size; start += 64)
            bits.insert(plane, start, std::min<size_t>(64, size - start), rng());
    return bits;
}

void expectMatchesFlatState(MemoryContent& content, BitVectorState flat, std::mt19937_64& rng) {
    // Picks the start of a whole word: with 30 words, a multiple of WIDTH from 0 to 29 times
    // WIDTH.
    const auto randomStart = [&] { return rng() % (flat.size() / WIDTH) * WIDTH; };

    for (size_t step = 0; step < 30; ++step) {
        // The three extra bits shift the word within the buffer, so that it is not aligned there.
        BitVectorState state = randomBits(3 + WIDTH, rng);
        const size_t written = randomStart();
        content.write(written, WIDTH, state, 3);
        flat.copyRange(written, state, 3, WIDTH);
        // Invalidation clears the defined bits and leaves the values; the remaining steps then
        // write over that state.
        if (step == 10) {
            content.invalidate();
            flat.setRange(DefaultConfig::DEFINED, 0, flat.size(), false);
        }

        const size_t read = randomStart();
        content.read(read, WIDTH, state, 3);
        ASSERT_TRUE(state.extract(3, WIDTH) == flat.extract(read, WIDTH)) << "step " << step;
        // Comparing everything also finds a write that spilled into a neighbouring word.
        ASSERT_TRUE(content.copy() == flat) << "step " << step;
    }
}

TEST(MemoryContent, BehavesLikeOneFlatStateFromEveryPowerOn) {
    constexpr size_t SIZE = 30 * WIDTH;
    std::mt19937_64 rng(1);
    hlim::Circuit circuit;
    auto* memory = circuit.createNode<hlim::Node_Memory>();
    MemoryContent content(*memory);

    const BitVectorState powerOnState = randomBits(SIZE, rng);
    memory->setPowerOnState(powerOnState);
    content.powerOn();
    expectMatchesFlatState(content, powerOnState, rng);

    // Powering on again must drop the writes of the first round.
    memory->setUndefinedPowerOnState(SIZE);
    content.powerOn();
    expectMatchesFlatState(content, BitVectorState(SIZE), rng);
}

TEST(MemoryContent, StoresOnlyWhatWasWritten) {
    // 2^50 bits are 128 TiB, so allocating the whole memory would fail; the word below occupies
    // its last 128 bits.
    constexpr size_t SIZE = size_t{1} << 50;
    hlim::Circuit circuit;
    auto* memory = circuit.createNode<hlim::Node_Memory>();
    memory->setUndefinedPowerOnState(SIZE);
    MemoryContent content(*memory);
    content.powerOn();

    std::mt19937_64 rng(1);
    const BitVectorState word = randomBits(128, rng);
    content.write(SIZE - 128, 128, word, 0);
    BitVectorState read(128);
    content.read(SIZE - 128, 128, read, 0);
    EXPECT_EQ(read, word);
}

} // namespace
} // namespace tsvl::sim
