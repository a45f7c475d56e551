/*
 * Connects named wires, moves them between signal groups and derives follow-up names from theirs.
 * A node's group pointer and the group's member list change together in moveToSignalGroup, which
 * the destructor also runs, so that a group does not keep a pointer to a destroyed node.
 */
#include "tsvl/hlim/coreNodes/Node_Signal.h"

#include "tsvl/hlim/SignalGroup.h"
#include "tsvl/hlim/coreNodes/PortRules.h"
#include "tsvl/utils/Exceptions.h"

#include <algorithm>
#include <cstdlib>

namespace tsvl::hlim {

void Node_Signal::connectInput(NodePort driver) {
    connectPassedOnInput(*this, 0, driver);
}

void Node_Signal::moveToSignalGroup(SignalGroup* group) {
    if (m_signalGroup) {
        // From the back, where a group that is being destroyed takes its members from.
        std::vector<Node_Signal*>& members = m_signalGroup->m_nodes;
        const auto it = std::find(members.rbegin(), members.rend(), this);
        if (it == members.rend())
            utils::throwInternalError(__FILE__, __LINE__, "it != m_signalGroup->m_nodes.end()");
        *it = members.back();
        members.pop_back();
    }
    m_signalGroup = group;
    if (group)
        group->m_nodes.push_back(this);
}

std::string Node_Signal::attemptInferOutputName(size_t) const {
    const std::string& name = getName();
    if (name.empty())
        return {};

    // The number must reach the end of the name: "a_7" gives "a_8", but "a_7x" gives "a_7x_2".
    if (const size_t underscore = name.rfind('_'); underscore != std::string::npos) {
        char* end = nullptr;
        // Without digits strtoll returns 0 and stops where it began, so "a_" becomes "a_1".
        const auto number = uint32_t(std::strtoll(name.c_str() + underscore + 1, &end, 10));
        if (*end == '\0')
            return name.substr(0, underscore + 1) + std::to_string(number + 1u);
    }
    return name + "_2";
}

} // namespace tsvl::hlim
