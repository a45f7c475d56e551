/*
 * Deletes unreferenced, orphaned signal nodes; each is judged once, so one orphaned behind the
 * walk would stay.
 */
#include "tsvl/postprocessing/optimization/PassTools.h"
#include "tsvl/postprocessing/optimization/Passes.h"

namespace tsvl::hlim {

void cullOrphanedSignalNodes(Circuit& circuit) {
    removeNodesIf(circuit,
                  [](BaseNode& node) { return node.is<Node_Signal>() && !node.isReferenced() && node.isOrphaned(); });
}

} // namespace tsvl::hlim
