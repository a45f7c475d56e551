#include "tsvl/postprocessing/optimization/PassTools.h"
#include "tsvl/postprocessing/optimization/Passes.h"

namespace tsvl::hlim {

void cullUnusedNodes(Circuit& circuit, Subnet& subnet) {
    // One round is enough: no used node reads an unused one, so deleting those leaves the used set as it is.
    const Subnet used = Subnet::allUsedNodes(circuit);
    removeNodesIf(circuit,
                  [&](BaseNode& node) { return !used.contains(&node) && subnet.getNodes().erase(&node) != 0; });
}

} // namespace tsvl::hlim
