/*
 * Sets up and tears down a design, and directs new nodes to it. Nodes find their circuit through
 * the current node group, not through a DesignScope object; m_rootScope opens the outermost group
 * for that. State that lives on the thread is cleared when a design begins and when it ends.
 */
#include "tsvl/frontend/DesignScope.h"

#include "tsvl/frontend/Comments.h"
#include "tsvl/frontend/ConditionalScope.h"
#include "tsvl/frontend/tech/TargetTechnology.h"
#include "tsvl/hlim/dot/DotExport.h"
#include "tsvl/postprocessing/DefaultPostprocessing.h"
#include "tsvl/utils/Exceptions.h"

namespace tsvl {

namespace {

/// What one design leaves behind on the thread must not reach the next.
void forgetPendingState() {
    ConditionalScope::forgetLastCondition();
    // Retrieving takes the pending comment away; the result is dropped on purpose.
    Comments::retrieve();
}

void collectProperties(const hlim::NodeGroup& group, bool settingsOnly, const utils::PropertyTree& result) {
    const utils::PropertyTree& properties = settingsOnly ? group.getUsedSettings() : group.getProperties();
    // A group without properties gets no entry, but its children are still visited below.
    if (!properties.empty())
        result[group.getInstancePath()] = properties;
    for (const auto& child : group.getChildren())
        collectProperties(*child, settingsOnly, result);
}

} // namespace

DesignScope::DesignScope() : DesignScope(std::make_unique<DefaultTargetTechnology>()) {}

DesignScope::DesignScope(std::unique_ptr<TargetTechnology> targetTech) : m_rootScope(m_circuit.getRootNodeGroup()) {
    TSVL_DESIGN_CHECK(m_parentScope == nullptr, "Only one design scope can be active at a time!");
    m_rootScope.setName("top");
    setTargetTechnology(std::move(targetTech));
    forgetPendingState();
}

DesignScope::~DesignScope() {
    forgetPendingState();
}

void DesignScope::setTargetTechnology(std::unique_ptr<TargetTechnology> targetTech) {
    TSVL_CHECK(targetTech != nullptr);
    TSVL_DESIGN_CHECK(m_circuit.getNodes().empty(),
                      "The target technology must be set before constructing the circuit!");
    // Must come before the move below, which leaves `targetTech` null. It also ends the scope of
    // the previous technology before that technology is destroyed.
    m_technologyScope.emplace(targetTech->getTechCaps());
    m_targetTech = std::move(targetTech);
}

void DesignScope::postprocess() {
    m_circuit.postprocess(hlim::DefaultPostprocessing(&m_targetTech->getTechMapping()));
    // Post-processing can delete the node that the last condition refers to, so an ELSE right
    // after it must not find that condition.
    ConditionalScope::forgetLastCondition();
}

void DesignScope::visualize(const std::string& fileStem, hlim::NodeGroup* nodeGroup) {
    tsvl::visualize(requireCircuit(), fileStem, nodeGroup);
}

utils::PropertyTree DesignScope::instanceProperties(bool settingsOnly) const {
    const utils::PropertyTree result;
    // A look-up alone makes it a map, even if no group has anything to put in it.
    (void)result[""];
    collectProperties(*m_rootScope.getNodeGroup(), settingsOnly, result);
    return result;
}

hlim::Circuit& DesignScope::requireCircuit() {
    TSVL_CHECK(GroupScope::getCurrentNodeGroup() != nullptr);
    return GroupScope::getCurrentNodeGroup()->getCircuit();
}

void DesignScope::adopt(hlim::BaseNode& node) {
    node.recordStackTrace();
    node.moveToGroup(GroupScope::getCurrentNodeGroup());
    // Each comment is handed out once, so it ends up on the first node created after it.
    node.setComment(Comments::retrieve());
}

} // namespace tsvl
