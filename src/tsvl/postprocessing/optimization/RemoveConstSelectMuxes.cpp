/*
 * Bypasses a multiplexer whose selector is driven by a constant, linking its output straight to
 * the data input that this constant selects.
 */
#include "tsvl/hlim/coreNodes/Node_Constant.h"
#include "tsvl/hlim/coreNodes/Node_Multiplexer.h"
#include "tsvl/postprocessing/optimization/PassTools.h"
#include "tsvl/postprocessing/optimization/Passes.h"

namespace tsvl::hlim {

void removeConstSelectMuxes(Circuit&, Subnet& subnet) {
    for (auto* mux : nodesOfClass<Node_Multiplexer>(subnet)) {
        const auto* constNode = nodeCast<Node_Constant>(mux->getNonSignalDriver(Node_Multiplexer::SELECTOR_PORT).node);
        if (!constNode)
            continue;
        TSVL_CHECK(constNode->getValue().size() < 64);

        const sim::BitVectorState& selector = constNode->getValue();
        // The bits are read as one binary number: 10 gives 2, the third data input.
        const size_t selected = selector.extract(sim::DefaultConfig::VALUE, 0, selector.size());
        const size_t dataPort = Node_Multiplexer::dataPort(selected);
        // An undefined bit, or a number past the last input, leaves the multiplexer as it is.
        if (sim::allDefined(selector) && selected < mux->getNumDataInputs() && canBypassTo(*mux, dataPort))
            mux->bypassOutputToInput(0, dataPort);
    }
}

} // namespace tsvl::hlim
