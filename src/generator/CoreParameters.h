#pragma once

#include "vigil/Settings.h"

#include <cstdint>
#include <optional>

/// The parameters of the finished core, for the interface package and the documentation.
struct CoreParameters {
    vigil::Settings settings;
    uint64_t minimumLatency = 0;
    /// Empty for a clock without reset.
    std::optional<uint64_t> minResetCycles{};
    /// Empty for a core without packet streams.
    std::optional<uint64_t> packetDataWidth{};
    std::optional<uint64_t> packetEmptyWidth{};
};
