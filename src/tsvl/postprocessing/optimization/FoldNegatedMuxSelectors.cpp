#include "tsvl/hlim/coreNodes/Node_Logic.h"
#include "tsvl/postprocessing/optimization/PassTools.h"
#include "tsvl/postprocessing/optimization/Passes.h"
#include "tsvl/postprocessing/optimization/TwoWayMuxes.h"

namespace tsvl::hlim {
namespace {

const BaseNode* negationDriving(const BaseNode& node, size_t input) {
    const auto* gate = nodeCast<Node_Logic>(node.getNonSignalDriver(input).node);
    return gate && gate->getOp() == Node_Logic::NOT && gate->getNonSignalDriver(0).node ? gate : nullptr;
}

void foldNegations(BaseNode& mux) {
    NodePort selector = mux.getDriver(Node_Multiplexer::SELECTOR_PORT);
    SerialSet<const BaseNode> negations;
    for (auto* gate = negationDriving(mux, Node_Multiplexer::SELECTOR_PORT); gate; gate = negationDriving(*gate, 0)) {
        const bool closesLoop = !negations.insert(gate).second;
        if (closesLoop)
            return;
        selector = gate->getDriver(0);
    }

    mux.connectInput(Node_Multiplexer::SELECTOR_PORT, selector);
    if (negations.size() % 2 == 1) {
        const auto [first, second] = TWO_WAY_DATA_PORTS;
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
