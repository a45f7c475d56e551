#include "tsvl/postprocessing/optimization/PassTools.h"
#include "tsvl/postprocessing/optimization/Passes.h"
#include "tsvl/postprocessing/optimization/TwoWayMuxes.h"

#include <unordered_set>

namespace tsvl::hlim {
namespace {

/// A search that has met this many inputs gives up. Without a limit the pass would be quadratic in a chain of muxes.
constexpr size_t MAX_INPUTS_SEARCHED = 256;

/// Whether more than the downstream logic of `mux`'s own group depends on the node's inputs.
bool exposesValue(const BaseNode& node, const BaseNode& mux) {
    return node.hasSideEffects() || node.isReferenced() || !node.isCombinatorial() || node.getGroup() != mux.getGroup();
}

/// Whether every path from the input `consumer` ends at a multiplexer input that is selected only when `dataPort` of
/// `mux` is. Logic that leads nowhere does not count; it is not worth rewiring.
bool isAbsorbed(NodePort consumer, const BaseNode& mux, size_t dataPort, SelectorComparison& selectors) {
    std::vector<NodePort> pending{consumer};
    std::unordered_set<const BaseNode*> expanded;
    size_t inputsMet = 1;
    bool absorbed = false;
    while (!pending.empty()) {
        const auto [node, input] = pending.back();
        pending.pop_back();
        if (node == &mux || exposesValue(*node, mux))
            return false;

        // Asked of every input, also of a node met before: a multiplexer absorbs on one of its inputs only.
        if (isTwoWayMux(node) && selectors.findMatchingPort(mux, dataPort, *node) == input) {
            absorbed = true;
        } else if (expanded.insert(node).second) {
            for (size_t output = 0; output < node->getNumOutputPorts(); ++output) {
                const std::vector<NodePort>& next = node->getDirectlyDriven(output);
                inputsMet += next.size();
                if (inputsMet > MAX_INPUTS_SEARCHED)
                    return false;
                pending.insert(pending.end(), next.begin(), next.end());
            }
        }
    }
    return absorbed;
}

bool bypassWhereAbsorbed(const BaseNode& mux, size_t dataPort, SelectorComparison& selectors) {
    if (!canBypassTo(mux, dataPort))
        return false;
    bool changed = false;
    for (const NodePort& consumer : std::vector(mux.getDirectlyDriven(0)))
        if (isAbsorbed(consumer, mux, dataPort, selectors)) {
            consumer.node->connectInput(consumer.port, mux.getDriver(dataPort));
            selectors.forget();
            changed = true;
        }
    return changed;
}

} // namespace

void bypassAbsorbedMuxes(Circuit&, Subnet& subnet) {
    SelectorComparison selectors;
    sweepUntilStable([&] {
        bool changed = false;
        for (const BaseNode* node : subnet)
            if (isTwoWayMux(node))
                for (const size_t dataPort : TWO_WAY_DATA_PORTS)
                    changed |= bypassWhereAbsorbed(*node, dataPort, selectors);
        return changed;
    });
}

} // namespace tsvl::hlim
