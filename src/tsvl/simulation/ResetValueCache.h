#pragma once

#include "tsvl/hlim/ResetValueSource.h"
#include "tsvl/state/BitVectorState.h"

#include <memory>
#include <unordered_map>

namespace tsvl::hlim {
class Circuit;
}

namespace tsvl::sim {

/// Evaluates each reset value that logic computes once, in a simulator of its own. A value that depends on itself
/// reads as undefined, which its register rejects.
class ResetValueCache final : public hlim::ResetValueSource, public std::enable_shared_from_this<ResetValueCache> {
public:
    explicit ResetValueCache(hlim::Circuit& circuit) : m_circuit(circuit) {}

    [[nodiscard]] const BitVectorState& getResetValue(hlim::NodePort driver) override;

private:
    void evaluateWithPrerequisites(hlim::NodePort root);

    hlim::Circuit& m_circuit;
    std::unordered_map<hlim::NodePort, BitVectorState> m_values;
};

} // namespace tsvl::sim
