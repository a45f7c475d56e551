/*
 * Implements a placeholder that can be wired, named and timed but not simulated. Both public
 * connect methods go through `connect`, which hands the driver and the message for differing types
 * to a shared helper.
 */
#include "tsvl/hlim/supportNodes/Node_Default.h"

#include "tsvl/hlim/coreNodes/DelayModel.h"
#include "tsvl/hlim/coreNodes/PortRules.h"
#include "tsvl/utils/Exceptions.h"

namespace tsvl::hlim {

void Node_Default::connect(Input input, NodePort driver) {
    connectAlternativeInput(*this, input, driver, "The signal and default value connection types must be the same.");
}

std::string Node_Default::getInputName(size_t inputPort) const {
    switch (inputPort) {
    case SIGNAL: return "in";
    case DEFAULT_VALUE: return "default_value";
    default: return "invalid";
    }
}

void Node_Default::simulateEvaluate(sim::SimulatorCallbacks&, sim::BitVectorState&, const size_t*, const size_t*,
                                    const size_t*) const {
    TSVL_FAIL("Can not simulate Node_Default, must resolve first!");
}

// The output gets a delay of zero, without a look at the inputs.
void Node_Default::estimateSignalDelay(SignalDelay& sigDelay) {
    setOutputDelays(sigDelay, *this, 0.0f);
}

} // namespace tsvl::hlim
