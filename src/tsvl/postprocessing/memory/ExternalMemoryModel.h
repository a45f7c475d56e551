#pragma once

#include "tsvl/state/SimulationProcess.h"

#include <cstddef>
#include <vector>

namespace tsvl::hlim {

class Clock;
class Node_Pin;

/// Makes the simulation processes that play a memory outside the design, each with its own content, undefined at first.
/// A read sees the writes of earlier cycles; one that meets a write of its own cycle gives undefined data.
struct ExternalMemoryModel {
    /// Pins rather than their drivers, which the optimisation may still replace.
    struct ConvertedPort {
        Node_Pin* addr = nullptr;
        Node_Pin* enable = nullptr; ///< Null for a port that is always enabled.
        Node_Pin* data = nullptr;
        size_t width = 0;
        size_t latency = 0; ///< Of a read port.
    };

    std::vector<ConvertedPort> convertedReadPorts;
    std::vector<ConvertedPort> convertedWritePorts;
    size_t size = 0; ///< In bits.
    const Clock* clock = nullptr;

    SimProcess operator()() const;
};

} // namespace tsvl::hlim
