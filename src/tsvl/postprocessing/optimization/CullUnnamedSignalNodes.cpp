/*
 * Bypasses unreferenced signals without name or comment, unless driven by a non-signal node and
 * read by at least one.
 */
#include "tsvl/hlim/coreNodes/Node_Signal.h"
#include "tsvl/postprocessing/optimization/PassTools.h"
#include "tsvl/postprocessing/optimization/Passes.h"

#include <algorithm>

namespace tsvl::hlim {
namespace {

bool isAnonymous(const BaseNode& signal) {
    return signal.getName().empty() && signal.getComment().empty() && !signal.isReferenced();
}

// Judges direct neighbours: in gate, a, b, gate, a goes since it feeds only a signal, then b has a
// gate on both sides and stays.
bool separatesOtherNodes(const BaseNode& signal) {
    const auto isOtherNode = [](NodePort port) { return port.node && !port.node->is<Node_Signal>(); };
    return isOtherNode(signal.getDriver(0)) && std::ranges::any_of(signal.getDirectlyDriven(0), isOtherNode);
}

} // namespace

void cullUnnamedSignalNodes(Circuit& circuit) {
    removeRedundantLinks<Node_Signal>(
        circuit, [](const BaseNode& signal) { return isAnonymous(signal) && !separatesOtherNodes(signal); });
}

} // namespace tsvl::hlim
