/*
 * Turns a reset change into the value of the output bit and marks that bit as defined, and names
 * the output after the reset of the attached clock.
 */
#include "tsvl/hlim/coreNodes/Node_ClkRst2Signal.h"

#include "tsvl/hlim/Clock.h"
#include "tsvl/state/BitVectorState.h"

namespace tsvl::hlim {

void Node_ClkRst2Signal::simulateResetChange(sim::SimulatorCallbacks&, sim::BitVectorState& state, const size_t*,
                                             const size_t* outputOffsets, size_t, bool resetHigh,
                                             ResetValueSource&) const {
    state.set(sim::DefaultConfig::VALUE, outputOffsets[0], resetHigh);
    state.set(sim::DefaultConfig::DEFINED, outputOffsets[0], true);
}

std::string Node_ClkRst2Signal::attemptInferOutputName(size_t) const {
    // Slot 0 is the one that setClock fills; while it is null, the name stays empty.
    const Clock* clock = getClocks()[0];
    return clock ? clock->getResetName() : std::string();
}

} // namespace tsvl::hlim
