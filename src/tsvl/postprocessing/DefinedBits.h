#pragma once

#include "tsvl/state/BitVectorState.h"

namespace tsvl::hlim {

/// Whether `value` can stand in for `required`: it has the same size, and each defined bit of that is defined and the
/// same in it.
[[nodiscard]] inline bool hasDefinedBitsOf(const sim::BitVectorState& value, const sim::BitVectorState& required) {
    using enum sim::DefaultConfig::Plane;
    if (value.size() != required.size())
        return false;
    for (size_t block = 0; block < value.getNumBlocks(); ++block) {
        const uint64_t lost = ~value.data(DEFINED)[block] | (value.data(VALUE)[block] ^ required.data(VALUE)[block]);
        if ((lost & required.data(DEFINED)[block]) != 0)
            return false;
    }
    return true;
}

} // namespace tsvl::hlim
