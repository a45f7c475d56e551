#include "tsvl/hlim/ClockPinAllocation.h"

#include "tsvl/hlim/Circuit.h"

namespace tsvl::hlim {

namespace {

/// Has `clock` served by the pin of `source`, which is added if it is new.
template<class Pin>
void serve(Clock* clock, Clock* source, std::vector<Pin>& pins, SerialMap<const Clock, size_t>& clockToPin) {
    const auto [entry, isNew] = clockToPin.try_emplace(source, pins.size());
    if (isNew)
        pins.emplace_back().source = source;
    pins[entry->second].clocks.push_back(clock);
    clockToPin[clock] = entry->second;
}

} // namespace

std::vector<Clock*> findUsedClocks(const Circuit& circuit, const Subnet& subnet) {
    // Asking the nodes, not the clocks, keeps the cost to that of the subnet.
    SerialSet<Clock> used;
    for (const BaseNode* node : subnet)
        for (Clock* clock : node->getClocks())
            while (clock && used.insert(clock).second)
                clock = clock->getParentClock();

    // Nodes copied without their clocks refer to those of another circuit.
    std::vector<Clock*> clocks;
    for (const auto& clock : circuit.getClocks())
        if (used.contains(clock.get()))
            clocks.push_back(clock.get());
    return clocks;
}

ClockPinAllocation extractClockPins(const Circuit& circuit, const Subnet& subnet) {
    ClockPinAllocation allocation;
    for (Clock* clock : findUsedClocks(circuit, subnet)) {
        serve(clock, clock->getClockPinSource(), allocation.clockPins, allocation.clockToClockPin);
        serve(clock, clock->getResetPinSource(), allocation.resetPins, allocation.clockToResetPin);
    }
    for (auto& pin : allocation.resetPins) {
        pin.minResetCycles = pin.source->getMinResetCycles();
        pin.minResetTime = pin.source->getMinResetTime();
    }
    return allocation;
}

} // namespace tsvl::hlim
