/*
 * Takes rewires that change nothing out of the signal path, but only those inside the given
 * subnet.
 */
#include "tsvl/hlim/coreNodes/Node_Rewire.h"
#include "tsvl/postprocessing/optimization/PassTools.h"
#include "tsvl/postprocessing/optimization/Passes.h"

namespace tsvl::hlim {

void removeNoOpRewires(Circuit& circuit, Subnet& subnet) {
    removeRedundantLinks<Node_Rewire>(circuit, [&](const Node_Rewire& rewire) {
        // A rewire that drives itself has no other source to link to.
        if (!subnet.contains(&rewire) || !rewire.isNoOp() || rewire.getNonSignalDriver(0).node == &rewire)
            return false;
        if (!rewire.isReferenced())
            subnet.remove(&rewire);
        return true;
    });
}

} // namespace tsvl::hlim
