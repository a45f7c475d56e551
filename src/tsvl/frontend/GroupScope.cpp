/*
 * Opens a child of the current node group, and labels the group that a scope holds; the setters
 * return the scope so that calls can be chained.
 */
#include "tsvl/frontend/GroupScope.h"

#include "tsvl/utils/Exceptions.h"

#include <utility>

namespace tsvl {

GroupScope::GroupScope(hlim::NodeGroup::GroupType groupType) {
    // The outermost scope has no parent to hang a child on, so it has to be built from an existing
    // group.
    TSVL_CHECK(m_parentScope != nullptr && m_parentScope->m_nodeGroup != nullptr);
    m_nodeGroup = m_parentScope->m_nodeGroup->addChildNodeGroup(groupType);
    m_nodeGroup->recordStackTrace();
}

GroupScope& GroupScope::setName(std::string name) {
    m_nodeGroup->setName(std::move(name));
    return *this;
}

GroupScope& GroupScope::setComment(std::string comment) {
    m_nodeGroup->setComment(std::move(comment));
    return *this;
}

} // namespace tsvl
