#include "tsvl/simulation/ResetValueCache.h"

#include "tsvl/simulation/ReferenceSimulator.h"
#include "tsvl/simulation/StaticEvaluation.h"

namespace tsvl::sim {

const BitVectorState& ResetValueCache::getResetValue(hlim::NodePort driver) {
    const auto [entry, isNew] = m_values.try_emplace(driver, hlim::getOutputWidth(driver));
    BitVectorState& value = entry->second;
    if (isNew) {
        ReferenceSimulator simulator(shared_from_this());
        value = evaluateStatically(m_circuit, driver, simulator);
    }
    return value;
}

} // namespace tsvl::sim
