#include "tsvl/postprocessing/optimization/PassTools.h"
#include "tsvl/postprocessing/optimization/Passes.h"
#include "tsvl/postprocessing/optimization/TwoWayMuxes.h"

#include <unordered_map>

namespace tsvl::hlim {
namespace {

/// A search that has met this many inputs gives up. Without a limit the pass would be quadratic in a chain of muxes.
constexpr size_t MAX_INPUTS_SEARCHED = 256;

/// Whether more than the downstream logic of `mux`'s own group depends on the node's inputs.
bool exposesValue(const BaseNode& node, const BaseNode& mux) {
    return node.hasSideEffects() || node.isReferenced() || !node.isCombinatorial() || node.getGroup() != mux.getGroup();
}

class AbsorbedMuxBypass {
public:
    bool sweep(const Subnet& subnet, const Circuit& circuit) {
        bool changed = false;
        for (const BaseNode* mux : m_selectors.findMuxesWithRelatedSelectors(circuit))
            if (subnet.contains(mux))
                for (const size_t dataPort : TWO_WAY_DATA_PORTS)
                    changed |= bypassWhereAbsorbed(*mux, dataPort);
        return changed;
    }

private:
    bool bypassWhereAbsorbed(const BaseNode& mux, size_t dataPort) {
        if (!canBypassTo(mux, dataPort))
            return false;
        bool changed = false;
        for (const NodePort& consumer : std::vector(mux.getDirectlyDriven(0)))
            if (isAbsorbed(consumer, mux, dataPort)) {
                consumer.node->connectInput(consumer.port, mux.getDriver(dataPort));
                m_selectors.forget();
                changed = true;
            }
        return changed;
    }

    /// Whether every path from the input `consumer` ends at a multiplexer input that is selected only when `dataPort`
    /// of `mux` is. Logic that leads nowhere does not count; it is not worth rewiring.
    bool isAbsorbed(NodePort consumer, const BaseNode& mux, size_t dataPort) {
        ++m_search;
        m_inputsMet.assign(1, consumer);
        bool absorbed = false;
        for (size_t next = 0; next < m_inputsMet.size(); ++next) {
            const auto [node, input] = m_inputsMet[next];
            if (node == &mux || exposesValue(*node, mux))
                return false;

            // Asked of every input, also of a node met before: a multiplexer absorbs on one of its inputs only.
            if (isTwoWayMux(node) && m_selectors.findMatchingPort(mux, dataPort, *node) == input)
                absorbed = true;
            else if (std::exchange(m_lastSearchThrough[node], m_search) != m_search && !meetConsumers(*node))
                return false;
        }
        return absorbed;
    }

    /// False if they are too many.
    bool meetConsumers(const BaseNode& node) {
        for (size_t output = 0; output < node.getNumOutputPorts(); ++output) {
            const std::vector<NodePort>& consumers = node.getDirectlyDriven(output);
            if (m_inputsMet.size() + consumers.size() > MAX_INPUTS_SEARCHED)
                return false;
            m_inputsMet.insert(m_inputsMet.end(), consumers.begin(), consumers.end());
        }
        return true;
    }

    SelectorComparison m_selectors;
    // The searches are many and small, so they are numbered and share their storage.
    size_t m_search = 0;
    std::unordered_map<const BaseNode*, size_t> m_lastSearchThrough;
    std::vector<NodePort> m_inputsMet;
};

} // namespace

void bypassAbsorbedMuxes(Circuit& circuit, Subnet& subnet) {
    AbsorbedMuxBypass bypass;
    sweepUntilStable([&] { return bypass.sweep(subnet, circuit); });
}

} // namespace tsvl::hlim
