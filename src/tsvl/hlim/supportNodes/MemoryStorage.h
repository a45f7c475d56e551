#pragma once

#include "tsvl/state/BitVectorState.h"

namespace tsvl::hlim {

/// Where a simulation keeps the bits of one memory. `start` counts within the memory and `offset` within `state`.
class MemoryStorage {
public:
    virtual void read(size_t start, size_t size, sim::BitVectorState& state, size_t offset) const = 0;
    virtual void write(size_t start, size_t size, const sim::BitVectorState& state, size_t offset) = 0;
    /// Makes every bit undefined and keeps its value.
    virtual void invalidate() = 0;

protected:
    ~MemoryStorage() = default;
};

} // namespace tsvl::hlim
