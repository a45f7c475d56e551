/*
 * Takes NOT gates off the selectors of the subnet's two-way multiplexers and swaps the data inputs
 * if their number was odd.
 */
#include "tsvl/hlim/coreNodes/Node_Logic.h"
#include "tsvl/postprocessing/optimization/Passes.h"
#include "tsvl/postprocessing/optimization/TwoWayMuxes.h"

namespace tsvl::hlim {
namespace {

/// Ends the walk round a loop of NOT gates. The fold is exact after any number of steps.
constexpr size_t MAX_NEGATIONS = 64;

const BaseNode* negationDriving(const BaseNode& node, size_t input) {
    const auto* gate = nodeCast<Node_Logic>(node.getNonSignalDriver(input).node);
    // A NOT gate with nothing behind it is not passed, so the walk never turns a driven selector
    // into an undriven one.
    return gate && gate->getOp() == Node_Logic::NOT && gate->getNonSignalDriver(0).node ? gate : nullptr;
}

void foldNegations(BaseNode& mux) {
    NodePort selector = mux.getDriver(Node_Multiplexer::SELECTOR_PORT);
    size_t negations = 0;
    // For NOT(NOT(NOT s)) the walk ends at s with three negations, so the inputs swap; with two
    // they would stay.
    for (auto* gate = negationDriving(mux, Node_Multiplexer::SELECTOR_PORT); gate && negations < MAX_NEGATIONS;
         gate = negationDriving(*gate, 0)) {
        selector = gate->getDriver(0);
        ++negations;
    }

    mux.connectInput(Node_Multiplexer::SELECTOR_PORT, selector);
    if (negations % 2 == 1) {
        const auto [first, second] = TWO_WAY_DATA_PORTS;
        // Kept before the first connection overwrites it, or both ports would end up with the same
        // driver.
        const NodePort firstDriver = mux.getDriver(first);
        mux.connectInput(first, mux.getDriver(second));
        mux.connectInput(second, firstDriver);
    }
}

} // namespace

void foldNegatedMuxSelectors(Circuit&, Subnet& subnet) {
    for (BaseNode* node : subnet)
        if (isTwoWayMux(node))
            foldNegations(*node);
}

} // namespace tsvl::hlim
