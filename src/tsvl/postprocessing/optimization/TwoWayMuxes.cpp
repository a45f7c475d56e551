#include "tsvl/postprocessing/optimization/TwoWayMuxes.h"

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
    const ConditionTerms& otherCondition = getCondition(other);
    if (condition.isEqualTo(otherCondition))
        return dataPort;
    if (condition.isNegationOf(otherCondition))
        return otherDataPort(dataPort);
    return std::nullopt;
}

const ConditionTerms& SelectorComparison::getCondition(const BaseNode& mux) {
    if (const auto known = m_conditions.find(&mux); known != m_conditions.end())
        return known->second;
    return m_conditions.emplace(&mux, ConditionTerms::parse(mux, Node_Multiplexer::SELECTOR_PORT)).first->second;
}

} // namespace tsvl::hlim
