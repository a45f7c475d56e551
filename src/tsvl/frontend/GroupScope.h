#pragma once

#include "tsvl/frontend/ScopeStack.h"
#include "tsvl/hlim/NodeGroup.h"

#include <string>

namespace tsvl {

/// Decides which node group new nodes join.
class GroupScope : public ScopeStack<GroupScope> {
public:
    /// Enters a new child of the current group.
    explicit GroupScope(hlim::NodeGroup::GroupType groupType);
    /// Enters an existing group.
    explicit GroupScope(hlim::NodeGroup* nodeGroup) : m_nodeGroup(nodeGroup) {}

    GroupScope& setName(std::string name);
    GroupScope& setComment(std::string comment);

    [[nodiscard]] hlim::NodeGroup* getNodeGroup() const { return m_nodeGroup; }

    /// Null outside every group scope.
    [[nodiscard]] static hlim::NodeGroup* getCurrentNodeGroup() { return get() ? get()->m_nodeGroup : nullptr; }

private:
    hlim::NodeGroup* m_nodeGroup;
};

} // namespace tsvl
