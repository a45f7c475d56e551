#include "tsvl/hlim/coreNodes/Node_Rewire.h"
#include "tsvl/postprocessing/optimization/PassTools.h"
#include "tsvl/postprocessing/optimization/Passes.h"

namespace tsvl::hlim {

void removeNoOpRewires(Circuit& circuit, Subnet& subnet) {
    removeNodesIf(circuit, [&](BaseNode& node) {
        auto* rewire = nodeCast<Node_Rewire>(&node);
        if (!rewire || !subnet.contains(rewire) || !rewire->isNoOp() || rewire->getNonSignalDriver(0).node == rewire)
            return false;
        rewire->bypassOutputToInput(0, 0);
        if (rewire->isReferenced())
            return false;
        subnet.remove(rewire);
        return true;
    });
}

} // namespace tsvl::hlim
