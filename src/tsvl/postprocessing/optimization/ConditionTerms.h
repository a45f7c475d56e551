#pragma once

#include "tsvl/hlim/NodePort.h"

#include <map>

namespace tsvl::hlim {

/// A one-bit condition, seen through its AND and NOT gates as a conjunction of terms or the negation of one. The
/// comparisons may miss an equivalence, but never claim a false one.
class ConditionTerms {
public:
    /// Analyses the condition that drives this input.
    [[nodiscard]] static ConditionTerms parse(const BaseNode& node, size_t inputPort);

    /// Both are false if either condition reaches an undriven input.
    [[nodiscard]] bool isEqualTo(const ConditionTerms& other) const;
    [[nodiscard]] bool isNegationOf(const ConditionTerms& other) const;

    /// The same for conditions that are equal or opposite, and seldom for others.
    [[nodiscard]] NodePort getKeyTerm() const;

private:
    explicit ConditionTerms(NodePort condition);

    void addTerm(NodePort term, bool negated);
    [[nodiscard]] bool hasSameConjunction(const ConditionTerms& other) const;

    std::map<NodePort, bool> m_terms; ///< Whether each term is negated.
    bool m_undefined = false;
    bool m_contradicting = false; ///< A term occurs with both polarities, so the conjunction is always false.
    bool m_negated = false;       ///< The condition is the opposite of the conjunction.
};

} // namespace tsvl::hlim
