/*
 * Turns the batch settings into a number of clock cycles to simulate, and rejects a zero or too
 * large product before it is computed.
 */
#include "vigil/verification/FuzzingSettings.h"

#include "tsvl/config/ConfigTree.h"
#include "tsvl/hlim/Clock.h"
#include "tsvl/utils/Exceptions.h"

#include <string>

namespace vigil {

namespace {

/// Years of simulation, and far enough from 2^64 to add the reset.
constexpr uint64_t MAX_FUZZING_CYCLES = uint64_t{1} << 48;

} // namespace

uint64_t fuzzingCycles(const tsvl::hlim::Clock& clock, const FuzzingSettings& settings) {
    // Without batches only the reset is left, and a num_cycles_per_batch of 0 passes.
    if (settings.numBatches == 0)
        return clock.getMinResetCycles();
    TSVL_DESIGN_CHECK(settings.numCyclesPerBatch != 0, tsvl::utils::placesPrefix({settings.numCyclesPerBatchPlace}) +
                                                           "num_cycles_per_batch must not be 0 unless num_batches is.");
    // Dividing the limit avoids an overflow in the test itself, and relies on the zero check
    // above: with 128 cycles per batch, up to 2^41 batches pass.
    TSVL_DESIGN_CHECK(settings.numBatches <= MAX_FUZZING_CYCLES / settings.numCyclesPerBatch,
                      tsvl::utils::placesPrefix({settings.numBatchesPlace, settings.numCyclesPerBatchPlace}) +
                          "num_batches " + std::to_string(settings.numBatches) + " times num_cycles_per_batch " +
                          std::to_string(settings.numCyclesPerBatch) + " is more than can be simulated.");
    return clock.getMinResetCycles() + settings.numBatches * settings.numCyclesPerBatch;
}

} // namespace vigil
