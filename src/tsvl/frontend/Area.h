#pragma once

#include "tsvl/frontend/GroupScope.h"

#include <optional>
#include <string_view>
#include <utility>

namespace tsvl {

/// A named entity below the current node group, which can be entered any number of times.
class Area {
public:
    /// With `instantEnter` the area stays entered until leave() is called or this object ends.
    explicit Area(std::string_view name, bool instantEnter = false);

    void leave() { m_inScope.reset(); }

    [[nodiscard]] GroupScope enter() const { return GroupScope(m_nodeGroup); }
    /// Enters the area, and then a new entity inside it.
    [[nodiscard]] std::pair<GroupScope, GroupScope> enter(std::string_view subAreaName) const;

    [[nodiscard]] hlim::NodeGroup* getNodeGroup() const { return m_nodeGroup; }

private:
    hlim::NodeGroup* m_nodeGroup;
    std::optional<GroupScope> m_inScope;
};

} // namespace tsvl
