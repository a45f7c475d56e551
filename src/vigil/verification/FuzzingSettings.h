#pragma once

#include <cstdint>
#include <string>

namespace tsvl::hlim {
class Clock;
}

namespace vigil {

struct FuzzingSettings {
    uint64_t numBatches = 2;
    uint64_t numCyclesPerBatch = 128;
    bool reportProgress = false;
    /// Where the configuration gives the two counts, such as "config value 'fuzzing_test/num_batches' (line 3)", for
    /// errors; empty for a default.
    std::string numBatchesPlace{};
    std::string numCyclesPerBatchPlace{};
};

/// The cycles of `clock` that the fuzzing runs for, the reset included. A design error where the batches have no
/// cycles, or more than can be simulated.
[[nodiscard]] uint64_t fuzzingCycles(const tsvl::hlim::Clock& clock, const FuzzingSettings& settings);

} // namespace vigil
