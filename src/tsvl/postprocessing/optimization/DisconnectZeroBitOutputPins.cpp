/*
 * Cuts input 0 of each output pin whose connection type has no bits; the pin itself stays in
 * place.
 */
#include "tsvl/hlim/coreNodes/Node_Pin.h"
#include "tsvl/postprocessing/optimization/PassTools.h"
#include "tsvl/postprocessing/optimization/Passes.h"

namespace tsvl::hlim {

void disconnectZeroBitOutputPins(Circuit& circuit) {
    for (auto* pin : nodesOfClass<Node_Pin>(circuit))
        if (pin->isOutputPin() && pin->getConnectionType().width == 0)
            pin->disconnectInput(0);
}

} // namespace tsvl::hlim
