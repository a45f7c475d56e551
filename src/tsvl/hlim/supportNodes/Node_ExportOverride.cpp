/*
 * Wires and names a node that offers two alternatives for one signal. Both public connect methods
 * share `connect` and its message for differing types.
 */
#include "tsvl/hlim/supportNodes/Node_ExportOverride.h"

#include "tsvl/hlim/coreNodes/NameInference.h"
#include "tsvl/hlim/coreNodes/PortRules.h"

namespace tsvl::hlim {

void Node_ExportOverride::connect(Input input, NodePort driver) {
    connectAlternativeInput(*this, input, driver, "The signal and override value connection types must be the same.");
}

std::string Node_ExportOverride::getInputName(size_t inputPort) const {
    switch (inputPort) {
    case SIM_INPUT: return "sim_in";
    case EXPORT_INPUT: return "export_in";
    default: return "invalid";
    }
}

std::string Node_ExportOverride::attemptInferOutputName(size_t) const {
    // The simulation side is asked first: a driver named "sum" there gives "sum_export_override",
    // whatever the export side is called.
    for (const Input input : {SIM_INPUT, EXPORT_INPUT})
        if (const std::string name = getDriverName(*this, input); !name.empty())
            return name + "_export_override";
    return {};
}

} // namespace tsvl::hlim
