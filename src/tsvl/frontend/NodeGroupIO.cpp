/*
 * Finds where signals cross the border of a node group and files a hook for each crossing under
 * the signal's name. Both directions are collected before the first hook is made, so the lists
 * describe the graph as it was before hooking.
 */
#include "tsvl/frontend/NodeGroupIO.h"

#include "tsvl/frontend/GraphTools.h"
#include "tsvl/hlim/NodeGroup.h"
#include "tsvl/hlim/coreNodes/Node_Signal.h"
#include "tsvl/utils/Exceptions.h"

#include <algorithm>
#include <set>

namespace tsvl {

namespace {

/// The nodes of a group at which a signal enters it, and those at which one leaves it.
struct Border {
    std::vector<hlim::BaseNode*> entering;
    std::vector<hlim::BaseNode*> leaving;
};

Border findBorder(const hlim::NodeGroup* group) {
    const auto isOutside = [&](hlim::NodePort port) {
        // An unconnected input has no driver node and is treated as inside, so it is not a
        // crossing.
        const hlim::NodeGroup* other = port.node ? port.node->getGroup() : group;
        // Nodes in child groups count as inside, and nodes without any group as outside.
        return other != group && !(other && other->isChildOf(group));
    };

    Border border;
    for (hlim::BaseNode* node : group->getNodes()) {
        for (size_t input = 0; input < node->getNumInputPorts(); ++input)
            if (isOutside(node->getDriver(input)))
                border.entering.push_back(node);
        // any_of lists an output once, however many outside nodes it drives. One entry per
        // consumer would trip the duplicate check in hookAll.
        for (size_t output = 0; output < node->getNumOutputPorts(); ++output)
            if (std::ranges::any_of(node->getDirectlyDriven(output), isOutside))
                border.leaving.push_back(node);
    }
    return border;
}

template<class Signal>
struct Hooks {
    Signal (*create)(hlim::BaseNode*);
    // Refers to a map of the NodeGroupIO under construction, so adding a hook fills that map
    // directly.
    std::map<std::string, Signal>& byName;

    // emplace keeps an existing entry without complaint, so this relies on hookAll having refused
    // duplicates first.
    void add(hlim::Node_Signal* signal) const { byName.emplace(signal->getName(), create(signal)); }
};

void hookAll(const std::vector<hlim::BaseNode*>& nodes, Hooks<Bit> bits, Hooks<BVec> vectors,
             std::string_view notASignal) {
    // Shared by bits and vectors, so a Bit and a BVec of the same name collide although their maps
    // differ. Each call starts afresh, which lets an input and an output share a name.
    std::set<std::string> usedNames;
    for (hlim::BaseNode* node : nodes) {
        auto* signal = hlim::nodeCast<hlim::Node_Signal>(node);
        TSVL_CHECK(signal, notASignal);
        TSVL_CHECK(!usedNames.contains(signal->getName()), "input-output signal name duplicates!");
        usedNames.insert(signal->getName());

        // Signals that are neither BOOL nor BITVEC get no hook, but their names still count as
        // used.
        const auto interpretation = signal->getOutputConnectionType(0).interpretation;
        if (interpretation == hlim::ConnectionType::BOOL)
            bits.add(signal);
        else if (interpretation == hlim::ConnectionType::BITVEC)
            vectors.add(signal);
    }
}

} // namespace

NodeGroupIO::NodeGroupIO(hlim::NodeGroup* nodeGroup) {
    const Border border = findBorder(nodeGroup);
    hookAll(border.entering, {hookBitBefore, inputBits}, {hookBVecBefore, inputBVecs},
            "First node of signal entering node group must be a signal node at this stage!");
    hookAll(border.leaving, {hookBitAfter, outputBits}, {hookBVecAfter, outputBVecs},
            "Last node of signal leaving node group must be a signal node at this stage!");
}

} // namespace tsvl
