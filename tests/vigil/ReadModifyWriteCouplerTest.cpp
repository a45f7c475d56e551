/*
 * Checks that a read from a slow memory still returns the newest word when writes arrive during
 * its latency. The test plays the memory itself: it feeds back outdated words and compares the
 * coupled output with an up-to-date array.
 */
#include "vigil/ReadModifyWriteCoupler.h"

#include "tsvl/frontend/support/TestBench.h"

#include <gtest/gtest.h>

#include <random>

namespace tsvl::test {
namespace {

TEST(ReadModifyWriteCoupler, ReadsSeeTheWritesThatOvertookThem) {
    constexpr size_t LATENCY = 2;
    TestBench bench;
    const InputPins readAddress(1_b), readData(8_b), writeAddress(1_b), writeData(8_b);
    const InputPin writeEnable;
    const OutputPins coupled(vigil::coupleReadModifyWrite(
        {.address = readAddress, .readData = BVec(readData), .readLatency = LATENCY},
        {.address = writeAddress, .writeEnable = Bit(writeEnable), .writeData = BVec(writeData)}));
    bench.start();

    struct Read {
        // The word as it was when the read was issued, before the write of the same cycle.
        uint64_t address, staleWord;
    };
    std::mt19937 rng(1);
    std::array<uint64_t, 2> memory{};
    std::vector<Read> reads;
    for (size_t cycle = 0; cycle < 100; ++cycle, bench.tick()) {
        if (cycle >= LATENCY) {
            bench.set(readData, reads[cycle - LATENCY].staleWord);
            // At cycle 5 the read of cycle 3 is due, and the array holds the writes of cycles 3
            // and 4 but not yet that of 5.
            ASSERT_EQ(bench.get(coupled), memory[reads[cycle - LATENCY].address]) << "cycle " << cycle;
        }
        // With only two addresses, reads and writes collide often.
        const uint64_t from = rng() % 2, to = rng() % 2, writes = rng() % 2;
        reads.push_back({from, memory[from]});
        bench.set(readAddress, from);
        bench.set(writeAddress, to);
        bench.set(writeEnable, writes);
        bench.set(writeData, cycle);
        if (writes)
            memory[to] = cycle;
    }
}

} // namespace
} // namespace tsvl::test
