/*
 * Builds the tree of signal groups and detaches the nodes of a group that is destroyed.
 */
#include "tsvl/hlim/SignalGroup.h"

#include "tsvl/hlim/coreNodes/Node_Signal.h"

namespace tsvl::hlim {

SignalGroup::~SignalGroup() {
    // The loop ends only because `moveToSignalGroup` takes the node out of `m_nodes`.
    while (!m_nodes.empty())
        m_nodes.back()->moveToSignalGroup(nullptr);
}

SignalGroup* SignalGroup::addChildSignalGroup(GroupType groupType) {
    SignalGroup* child = m_children.emplace_back(std::make_unique<SignalGroup>(groupType)).get();
    child->m_parent = this;
    return child;
}

bool SignalGroup::isChildOf(const SignalGroup* ancestor) const {
    return m_parent && (m_parent == ancestor || m_parent->isChildOf(ancestor));
}

} // namespace tsvl::hlim
