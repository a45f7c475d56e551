/*
 * Finds two-way multiplexers whose selectors are equal or the negation of each other. Both lookups
 * get a selector's parsed terms through getCondition, which keeps them in m_conditions by node
 * address.
 */
#include "tsvl/postprocessing/optimization/TwoWayMuxes.h"

#include "tsvl/hlim/Circuit.h"

#include <algorithm>

namespace tsvl::hlim {

bool isTwoWayMux(const BaseNode* node) {
    const auto* mux = nodeCast<Node_Multiplexer>(node);
    if (!mux || mux->getNumDataInputs() != 2)
        return false;
    const NodePort selector = mux->getDriver(Node_Multiplexer::SELECTOR_PORT);
    return selector.node && getOutputWidth(selector) == 1;
}

std::optional<size_t> SelectorComparison::findMatchingPort(const BaseNode& mux, size_t dataPort,
                                                           const BaseNode& other) {
    const ConditionTerms& condition = getCondition(mux);
    // This call may insert into the map, but references to elements of an unordered_map survive
    // that, so `condition` stays valid.
    const ConditionTerms& otherCondition = getCondition(other);
    if (condition.isEqualTo(otherCondition))
        return dataPort;
    // With opposite selectors, the port for 0 is active exactly when the other's port for 1 is.
    if (condition.isNegationOf(otherCondition))
        return otherDataPort(dataPort);
    return std::nullopt;
}

std::vector<const BaseNode*> SelectorComparison::findMuxesWithRelatedSelectors(const Circuit& circuit) {
    std::vector<const BaseNode*> muxes;
    std::unordered_map<NodePort, size_t> numWithKeyTerm;
    for (const auto& node : circuit.getNodes())
        if (isTwoWayMux(node.get())) {
            muxes.push_back(node.get());
            ++numWithKeyTerm[getCondition(*node).getKeyTerm()];
        }

    // A key term counted once belongs to this multiplexer alone, so it has no partner.
    std::erase_if(muxes, [&](const BaseNode* mux) { return numWithKeyTerm[getCondition(*mux).getKeyTerm()] == 1; });
    std::ranges::sort(muxes, BySerial());
    return muxes;
}

const ConditionTerms& SelectorComparison::getCondition(const BaseNode& mux) {
    if (const auto known = m_conditions.find(&mux); known != m_conditions.end())
        return known->second;
    return m_conditions.emplace(&mux, ConditionTerms::parse(mux, Node_Multiplexer::SELECTOR_PORT)).first->second;
}

} // namespace tsvl::hlim
