#pragma once

#include "tsvl/hlim/coreNodes/Node_Multiplexer.h"
#include "tsvl/postprocessing/optimization/ConditionTerms.h"

#include <array>
#include <optional>
#include <unordered_map>
#include <vector>

namespace tsvl::hlim {

class Circuit;

/// The input ports that a two-way multiplexer passes on for the selector values 0 and 1.
inline constexpr std::array TWO_WAY_DATA_PORTS{Node_Multiplexer::dataPort(0), Node_Multiplexer::dataPort(1)};

[[nodiscard]] constexpr size_t otherDataPort(size_t dataPort) {
    return dataPort == TWO_WAY_DATA_PORTS[0] ? TWO_WAY_DATA_PORTS[1] : TWO_WAY_DATA_PORTS[0];
}

/// Whether `node` is a multiplexer with two data inputs and a selector of one bit.
[[nodiscard]] bool isTwoWayMux(const BaseNode* node);

/// Compares the selectors of two-way multiplexers, analysing each only once.
class SelectorComparison {
public:
    /// The data port of `other` that is selected exactly when `dataPort` of `mux` is, if one is known to be.
    [[nodiscard]] std::optional<size_t> findMatchingPort(const BaseNode& mux, size_t dataPort, const BaseNode& other);

    /// Oldest first, all two-way multiplexers but those for which `findMatchingPort` can find nothing in any other.
    [[nodiscard]] std::vector<const BaseNode*> findMuxesWithRelatedSelectors(const Circuit& circuit);

    /// To be called after any change to logic that may drive a selector.
    void forget() { m_conditions = decltype(m_conditions)(); }

private:
    [[nodiscard]] const ConditionTerms& getCondition(const BaseNode& mux);

    std::unordered_map<const BaseNode*, ConditionTerms> m_conditions;
};

} // namespace tsvl::hlim
