#include "tsvl/simulation/ResetValueCache.h"

#include "tsvl/hlim/coreNodes/Node_Register.h"
#include "tsvl/simulation/ReferenceSimulator.h"
#include "tsvl/simulation/StaticEvaluation.h"

namespace tsvl::sim {

using namespace hlim;

namespace {

/// The drivers of the computed reset values that the evaluation of `output` will ask for.
std::vector<NodePort> findPrerequisites(NodePort output) {
    std::vector<NodePort> drivers;
    for (const BaseNode* node : coneUpToRegisters({output}))
        if (node->is<Node_Register>())
            if (const NodePort driver = node->getNonSignalDriver(Node_Register::RESET_VALUE);
                driver.node && !driver.node->is<Node_Constant>())
                drivers.push_back(driver);
    return drivers;
}

} // namespace

const BitVectorState& ResetValueCache::getResetValue(NodePort driver) {
    if (!m_values.contains(driver))
        evaluateWithPrerequisites(driver);
    return m_values.at(driver);
}

// Prerequisites come first, or a chain of reset values would nest one simulator for each link.
void ResetValueCache::evaluateWithPrerequisites(NodePort root) {
    struct Task {
        NodePort driver;
        bool isPrepared = false;
    };

    for (std::vector<Task> open{{root}}; !open.empty();) {
        const auto [driver, isPrepared] = open.back();
        open.pop_back();
        if (isPrepared) {
            ReferenceSimulator simulator(shared_from_this());
            m_values.at(driver) = evaluateStatically(m_circuit, driver, simulator);
        } else if (m_values.try_emplace(driver, getOutputWidth(driver)).second) {
            open.push_back({driver, /*isPrepared=*/true});
            for (const NodePort prerequisite : findPrerequisites(driver))
                open.push_back({prerequisite});
        }
    }
}

} // namespace tsvl::sim
