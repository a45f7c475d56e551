#pragma once

#include "tsvl/hlim/Clock.h"
#include "tsvl/hlim/Subnet.h"

#include <vector>

namespace tsvl::hlim {

/// The clock and reset pins that a subnet needs, in the creation order of the first clock that each serves. It does
/// not follow later changes of the circuit.
struct ClockPinAllocation {
    struct ClockPin {
        Clock* source = nullptr;
        std::vector<Clock*> clocks; ///< All that the pin serves, the source included.
    };

    struct ResetPin {
        Clock* source = nullptr;
        std::vector<Clock*> clocks;
        ClockRational minResetTime; ///< In seconds.
        size_t minResetCycles = 0;
    };

    std::vector<ClockPin> clockPins;
    std::vector<ResetPin> resetPins;
    SerialMap<const Clock, size_t> clockToClockPin;
    SerialMap<const Clock, size_t> clockToResetPin;
};

/// The clocks of the subnet's nodes and all their ancestors, in creation order.
[[nodiscard]] std::vector<Clock*> findUsedClocks(const Circuit& circuit, const Subnet& subnet);

[[nodiscard]] ClockPinAllocation extractClockPins(const Circuit& circuit, const Subnet& subnet);

} // namespace tsvl::hlim
