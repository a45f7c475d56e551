#include "tsvl/postprocessing/optimization/ConditionTerms.h"

#include "tsvl/hlim/coreNodes/Node_Logic.h"

#include <vector>

namespace tsvl::hlim {
namespace {

/// Any wire may serve as a term, so the analysis stays exact when it stops here, on a loop or a very long chain.
constexpr size_t MAX_GATES = 64;

} // namespace

ConditionTerms ConditionTerms::parse(const BaseNode& node, size_t inputPort) {
    const ConditionTerms condition(node.getNonSignalDriver(inputPort));
    if (condition.m_undefined || condition.m_contradicting || condition.m_terms.size() != 1)
        return condition;
    const auto [term, negated] = *condition.m_terms.begin();
    if (!negated)
        return condition;

    // Described by what it negates, an ELSE condition compares with that of its IF, however many terms that has.
    ConditionTerms opposite(term);
    opposite.m_negated = true;
    return opposite;
}

ConditionTerms::ConditionTerms(NodePort condition) {
    std::vector<std::pair<NodePort, bool>> pending{{condition, false}};
    size_t gates = 0;
    while (!pending.empty()) {
        const auto [port, negated] = pending.back();
        pending.pop_back();

        const auto* gate = nodeCast<Node_Logic>(port.node);
        const bool isNot = gate && gate->getOp() == Node_Logic::NOT;
        const bool isConjunction = gate && gate->getOp() == Node_Logic::AND && !negated;
        if ((isNot || isConjunction) && ++gates <= MAX_GATES)
            for (size_t input = 0; input < gate->getNumInputPorts(); ++input)
                pending.emplace_back(gate->getNonSignalDriver(input), negated != isNot);
        else
            addTerm(port, negated);
    }
}

void ConditionTerms::addTerm(NodePort term, bool negated) {
    if (!term.node)
        m_undefined = true;
    else if (m_terms.try_emplace(term, negated).first->second != negated)
        m_contradicting = true;
}

bool ConditionTerms::hasSameConjunction(const ConditionTerms& other) const {
    if (m_undefined || other.m_undefined || m_contradicting != other.m_contradicting)
        return false;
    return m_contradicting || m_terms == other.m_terms;
}

bool ConditionTerms::isEqualTo(const ConditionTerms& other) const {
    return m_negated == other.m_negated && hasSameConjunction(other);
}

bool ConditionTerms::isNegationOf(const ConditionTerms& other) const {
    return m_negated != other.m_negated && hasSameConjunction(other);
}

NodePort ConditionTerms::getKeyTerm() const {
    // The newest, since nested conditions share their oldest terms.
    return m_contradicting || m_terms.empty() ? NodePort{} : m_terms.rbegin()->first;
}

} // namespace tsvl::hlim
