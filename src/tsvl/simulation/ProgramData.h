#pragma once

#include "tsvl/hlim/ClockPinAllocation.h"
#include "tsvl/simulation/MemoryContent.h"
#include "tsvl/simulation/StateMapping.h"

#include <map>
#include <vector>

namespace tsvl::sim {

/// What a compiled program works on. Its routines refer to it, so it must not move.
struct ProgramData {
    /// Bits that a register's output is copied to at power-on, when it holds the reset value.
    struct ResetValue {
        size_t offset;
        Placement output;
    };

    SimulatorCallbacks& callbacks;
    StateMapping mapping{};
    hlim::ClockPinAllocation clockPins{};
    BitVectorState state{};
    hlim::SerialMap<const hlim::BaseNode, MemoryContent> memories{};

    /// The offsets of two words of defined bits.
    size_t zeros = 0;
    size_t ones = 0;
    std::vector<ResetValue> resetValues{};
};

} // namespace tsvl::sim
