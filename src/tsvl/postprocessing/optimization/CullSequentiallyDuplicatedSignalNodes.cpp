/*
 * Bypasses a signal that matches its direct driver in name, comment, group and signal group, so
 * that of several equal signals in a row the first remains.
 */
#include "tsvl/hlim/coreNodes/Node_Signal.h"
#include "tsvl/postprocessing/optimization/PassTools.h"
#include "tsvl/postprocessing/optimization/Passes.h"

namespace tsvl::hlim {
namespace {

bool repeatsItsDriver(const Node_Signal& signal) {
    const auto* driver = nodeCast<Node_Signal>(signal.getDriver(0).node);
    // A signal that drives itself is no duplicate.
    return driver && driver != &signal && driver->getName() == signal.getName() &&
           driver->getComment() == signal.getComment() && driver->getGroup() == signal.getGroup() &&
           driver->getSignalGroup() == signal.getSignalGroup();
}

} // namespace

void cullSequentiallyDuplicatedSignalNodes(Circuit& circuit) {
    removeRedundantLinks<Node_Signal>(
        circuit, [](const Node_Signal& signal) { return !signal.isReferenced() && repeatsItsDriver(signal); });
}

} // namespace tsvl::hlim
