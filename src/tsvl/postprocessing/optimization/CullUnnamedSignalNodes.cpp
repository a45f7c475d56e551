#include "tsvl/postprocessing/optimization/PassTools.h"
#include "tsvl/postprocessing/optimization/Passes.h"

#include <algorithm>

namespace tsvl::hlim {
namespace {

bool isAnonymousSignal(const BaseNode& node) {
    return node.is<Node_Signal>() && node.getName().empty() && node.getComment().empty() && !node.isReferenced();
}

bool separatesOtherNodes(const BaseNode& signal) {
    const auto isOtherNode = [](NodePort port) { return port.node && !port.node->is<Node_Signal>(); };
    return isOtherNode(signal.getDriver(0)) && std::ranges::any_of(signal.getDirectlyDriven(0), isOtherNode);
}

} // namespace

void cullUnnamedSignalNodes(Circuit& circuit) {
    removeNodesIf(circuit, [](BaseNode& node) {
        if (!isAnonymousSignal(node) || separatesOtherNodes(node))
            return false;
        node.bypassOutputToInput(0, 0);
        return true;
    });
}

} // namespace tsvl::hlim
