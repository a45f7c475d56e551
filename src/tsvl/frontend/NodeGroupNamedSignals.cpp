/*
 * Indexes the named signals of a group once, at construction, and then looks them up for reading
 * or hooking. Signals added or renamed later do not reach the index. The getters and hooks insist
 * on a single match, while getSignals hands out however many there are.
 */
#include "tsvl/frontend/NodeGroupNamedSignals.h"

#include "tsvl/frontend/GraphTools.h"
#include "tsvl/hlim/NodeGroup.h"
#include "tsvl/hlim/coreNodes/Node_Signal.h"
#include "tsvl/utils/Exceptions.h"

namespace tsvl {

NodeGroupNamedSignals::NodeGroupNamedSignals(hlim::NodeGroup* nodeGroup) {
    // A repeated name is no error here: its nodes are gathered in one list, and only findUnique
    // objects to it.
    for (hlim::BaseNode* node : nodeGroup->getNodes())
        if (auto* signal = hlim::nodeCast<hlim::Node_Signal>(node))
            if (!signal->getName().empty() && !signal->isNameInferred())
                m_namedSignalNodes[signal->getName()].push_back(signal);
}

std::span<hlim::Node_Signal* const> NodeGroupNamedSignals::getSignals(std::string_view name) const {
    // The map's transparent comparator allows this search without building a std::string.
    const auto it = m_namedSignalNodes.find(name);
    if (it == m_namedSignalNodes.end())
        return {};
    // The span views the vector inside the map, so it must not outlive this object.
    return it->second;
}

Bit NodeGroupNamedSignals::getBit(std::string_view name) const {
    hlim::Node_Signal* signal = findUnique(name);
    // The interpretation decides, not the width: a vector of one bit is refused here and has to be
    // fetched with getBVec.
    TSVL_DESIGN_CHECK(signal->getOutputConnectionType(0).interpretation == hlim::ConnectionType::BOOL,
                      internal::NOT_A_BIT);
    return Bit(SignalReadPort(signal));
}

BVec NodeGroupNamedSignals::getBVec(std::string_view name) const {
    hlim::Node_Signal* signal = findUnique(name);
    TSVL_DESIGN_CHECK(signal->getOutputConnectionType(0).interpretation == hlim::ConnectionType::BITVEC,
                      internal::NOT_A_BVEC);
    return BVec(SignalReadPort(signal));
}

Bit NodeGroupNamedSignals::hookBitBefore(std::string_view name) const {
    // The qualification is needed, because inside the class the bare name finds this member, which
    // takes a name and not a node.
    return tsvl::hookBitBefore(findUnique(name));
}

BVec NodeGroupNamedSignals::hookBVecBefore(std::string_view name) const {
    return tsvl::hookBVecBefore(findUnique(name));
}

Bit NodeGroupNamedSignals::hookBitAfter(std::string_view name) const {
    return tsvl::hookBitAfter(findUnique(name));
}

BVec NodeGroupNamedSignals::hookBVecAfter(std::string_view name) const {
    return tsvl::hookBVecAfter(findUnique(name));
}

hlim::Node_Signal* NodeGroupNamedSignals::findUnique(std::string_view name) const {
    const auto it = m_namedSignalNodes.find(name);
    TSVL_DESIGN_CHECK(it != m_namedSignalNodes.end(), "Named signal was not found in node group!");
    TSVL_DESIGN_CHECK(it->second.size() == 1, "Named signal is ambigous (exists multiple times) in node group!");
    return it->second.front();
}

} // namespace tsvl
