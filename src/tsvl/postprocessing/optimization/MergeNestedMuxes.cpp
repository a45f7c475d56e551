/*
 * Shortens chains of two-way multiplexers: where the port being read already fixes the inner
 * selector, the outer one connects to the data input that the inner one would pass on. Sweeps
 * repeat, since one shortcut can bring the next multiplexer within reach.
 */
#include "tsvl/postprocessing/optimization/PassTools.h"
#include "tsvl/postprocessing/optimization/Passes.h"
#include "tsvl/postprocessing/optimization/TwoWayMuxes.h"

namespace tsvl::hlim {
namespace {

bool readPastInnerMux(BaseNode& mux, size_t dataPort, const Subnet& subnet, SelectorComparison& selectors) {
    const BaseNode* inner = mux.getNonSignalDriver(dataPort).node;
    if (inner == &mux || !isTwoWayMux(inner) || !subnet.contains(inner) ||
        !mux.getNonSignalDriver(otherDataPort(dataPort)).node)
        return false;

    // In mux(s; a, mux(s; b, c)) the second port is read only while s is 1, so the inner one
    // yields c and the result is mux(s; a, c).
    const std::optional<size_t> innerPort = selectors.findMatchingPort(mux, dataPort, *inner);
    if (!innerPort || !canBypassTo(*inner, *innerPort))
        return false;
    mux.connectInput(dataPort, inner->getDriver(*innerPort));
    return true;
}

} // namespace

void mergeNestedMuxes(Circuit& circuit, Subnet& subnet) {
    // Only data inputs change here, and no output's value, so the analyses stay true.
    SelectorComparison selectors;
    sweepUntilStable([&] {
        bool changed = false;
        for (const auto& node : circuit.getNodes())
            if (isTwoWayMux(node.get()))
                for (const size_t dataPort : TWO_WAY_DATA_PORTS)
                    changed |= readPastInnerMux(*node, dataPort, subnet, selectors);
        return changed;
    });
}

} // namespace tsvl::hlim
