/*
 * Names unnamed signals after what their direct driver suggests, in one walk over the node list; a
 * signal whose driver suggests nothing stays unnamed, and those without a driver follow at the
 * end.
 */
#include "tsvl/hlim/coreNodes/Node_Signal.h"
#include "tsvl/postprocessing/optimization/PassTools.h"
#include "tsvl/postprocessing/optimization/Passes.h"

namespace tsvl::hlim {

void inferSignalNames(Circuit& circuit) {
    // Longer names are replaced, not cut: 200 characters are kept, 201 become "unnamed".
    constexpr size_t MAX_NAME_LENGTH = 200;

    std::vector<Node_Signal*> undriven;
    for (auto* signal : nodesOfClass<Node_Signal>(circuit)) {
        if (!signal->getName().empty())
            continue;
        const NodePort driver = signal->getDriver(0);
        if (!driver.node)
            undriven.push_back(signal);
        else if (const std::string name = driver.node->attemptInferOutputName(driver.port); !name.empty())
            signal->setInferredName(name.size() > MAX_NAME_LENGTH ? "unnamed" : name);
    }

    // Named last, so that no other name is derived from this one.
    for (auto* signal : undriven)
        signal->setInferredName("undefined");
}

} // namespace tsvl::hlim
