#pragma once

#include <cstdint>

namespace vigil {

struct FuzzingSettings {
    uint64_t numBatches = 2;
    uint64_t numCyclesPerBatch = 128;
    bool reportProgress = false;
};

} // namespace vigil
