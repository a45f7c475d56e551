/*
 * Makes one entity per area and hands out scopes on it; entering by name adds a further entity on
 * each call, even for a repeated name.
 */
#include "tsvl/frontend/Area.h"

#include "tsvl/utils/Exceptions.h"

namespace tsvl {

namespace {

hlim::NodeGroup* addEntity(hlim::NodeGroup* parent, std::string_view name) {
    TSVL_CHECK(parent != nullptr, "An area needs a design to lie in.");
    hlim::NodeGroup* entity = parent->addChildNodeGroup(hlim::NodeGroup::ENTITY);
    entity->recordStackTrace();
    entity->setName(std::string(name));
    return entity;
}

} // namespace

Area::Area(std::string_view name, bool instantEnter) : m_nodeGroup(addEntity(GroupScope::getCurrentNodeGroup(), name)) {
    if (instantEnter)
        m_inScope.emplace(m_nodeGroup);
}

std::pair<GroupScope, GroupScope> Area::enter(std::string_view subAreaName) const {
    // `first` is built before `second` and destroyed after it, so the scopes nest.
    return std::pair<GroupScope, GroupScope>(m_nodeGroup, addEntity(m_nodeGroup, subAreaName));
}

} // namespace tsvl
