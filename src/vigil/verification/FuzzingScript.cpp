/*
 * Keeps a core under random traffic until the simulator stops, in batches that each log their
 * seed. In every cycle it may queue a packet, a check or a rare change of configuration, and draws
 * a new ready level for the output. Each random packet also goes to the frame verifier as the next
 * expected one.
 */
#include "vigil/verification/FuzzingScript.h"

#include "tsvl/frontend/SimSigHandle.h"
#include "tsvl/utils/BitManipulation.h"
#include "vigil/PacketIFCore.h"
#include "vigil/verification/AntiReplayFuzzer.h"
#include "vigil/verification/FrameStreamTestDriver.h"
#include "vigil/verification/FrameStreamTestVerifier.h"

#include <ostream>

namespace vigil {

using namespace tsvl;

SimProcess FuzzingScript::operator()() const {
    const sim::SigHandle outReady = simu(core.outReady);
    simu(core.inFrame.valid) = 0;
    simu(core.cmd.valid) = 0;
    outReady = 1;
    co_await onClk(core.clock);

    fuzzer.initializeConnection(0);
    fuzzer.initializeConnection(1);

    std::random_device seeds;
    std::mt19937 rng;
    for (uint64_t batch = 0;; ++batch) {
        const uint32_t seed = seeds();
        log << "Fuzzing test batch: " << batch << ", seed: " << seed << '\n';
        rng.seed(seed);

        for (uint64_t cycle = 0; cycle < numCyclesPerBatch; ++cycle) {
            queueTraffic(rng);
            queueRareEvents(rng);
            outReady = rng() & 1;
            co_await onClk(core.clock);
        }
    }
}

void FuzzingScript::queueTraffic(std::mt19937& rng) const {
    // The random number is drawn only if the queue is empty, so the sequence of draws depends on
    // how fast the core takes its input.
    if (driver.isQueueEmpty() && rng() % 3 != 0)
        frameVerifier.push(driver.pushRandom(rng));
    if (fuzzer.isQueueEmpty() && rng() % 2 == 1)
        fuzzer.randomUpdate();
}

void FuzzingScript::queueRareEvents(std::mt19937& rng) const {
    const auto rarely = [&] { return rng() % 256 == 0; };

    if (rarely()) {
        // Drawn in a statement of its own, because C++ leaves the evaluation order of function
        // arguments open and a seed should give the same draws everywhere.
        const bool active = rng() % 2 == 1;
        fuzzer.setActive(rng() % 2, active);
    }
    if (rarely()) {
        // The generator yields 32 bits at a time, so two draws make up a 64-bit number.
        const uint64_t high = rng();
        const uint64_t low = rng();
        fuzzer.setSeqNr(rng() % 2, high << 32 | low, /*remember=*/true);
    }
    // The shift ranges from 1 to one more than the logarithm: 1 to 7 if Log2C gives 6.
    if (rarely())
        fuzzer.setDeltaShift(int(rng() % (utils::Log2C(core.settings.windowSize()) + 1) + 1));
}

} // namespace vigil
