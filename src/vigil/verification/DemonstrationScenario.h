#pragma once

#include <cstdint>
#include <string>

namespace vigil {

struct PacketIFCore;

/// The numbers of the demonstration as they fit into the pins of one core, and the captions that tell of them.
struct DemonstrationScenario {
    /// A connection that has to be inactive for its first check.
    struct Connection {
        uint64_t index;
        /// Its number did not fit, and has wrapped to a connection that was activated.
        bool needsDeactivation;
    };

    explicit DemonstrationScenario(const PacketIFCore& core);

    [[nodiscard]] std::string describeInitialization() const;
    [[nodiscard]] std::string describeUpdate() const;
    [[nodiscard]] std::string describeConfigChange() const;

    /// 0 for a core without a virtual window.
    uint64_t windowSize;
    uint64_t secondConnection;
    uint64_t replayedNumber;
    uint64_t uncheckedNumber;
    Connection disabled;
    Connection enabledLater;
};

} // namespace vigil
