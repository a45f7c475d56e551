/*
 * Calls optimize on each rewire node of the circuit, from a list collected beforehand.
 */
#include "tsvl/hlim/coreNodes/Node_Rewire.h"
#include "tsvl/postprocessing/optimization/PassTools.h"
#include "tsvl/postprocessing/optimization/Passes.h"

namespace tsvl::hlim {

void optimizeRewireNodes(Circuit& circuit) {
    for (auto* rewire : nodesOfClass<Node_Rewire>(circuit))
        rewire->optimize();
}

} // namespace tsvl::hlim
