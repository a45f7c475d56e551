#include "tsvl/hlim/TopologicalSort.h"

#include "tsvl/utils/Exceptions.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

namespace tsvl::hlim {

namespace {

/// Calls `action` with the driver of each input that has to wait for it.
template<class Action>
void forEachBlockingDriver(const Subnet& subnet, const BaseNode& node, Action action) {
    for (size_t i = 0; i < node.getNumInputPorts(); ++i) {
        const NodePort driver = node.getDriver(i);
        if (driver.node && driver.node->getOutputType(driver.port) != NodeIO::LATCHED && subnet.contains(driver.node))
            action(driver.node);
    }
}

/// The nodes from which a loop can be reached. The set only ever shrinks, so breaking many loops stays linear.
class LoopNodes {
public:
    explicit LoopNodes(const Subnet& unsorted) : m_subnet(unsorted), m_byFallingId(unsorted.begin(), unsorted.end()) {
        std::ranges::stable_sort(m_byFallingId, {}, &BaseNode::getId);
        std::ranges::reverse(m_byFallingId);

        for (const BaseNode* node : m_subnet)
            forEachBlockingDriver(m_subnet, *node, [&](const BaseNode* driver) { ++m_numConsumers[driver]; });
        std::vector<const BaseNode*> leaves;
        for (const BaseNode* node : m_subnet)
            if (!m_numConsumers.contains(node))
                leaves.push_back(node);
        drop(std::move(leaves));
    }

    /// Removes and returns the one with the lowest id among `unsorted`, which must still hold a loop.
    BaseNode* takeFirst(const Subnet& unsorted) {
        while (!unsorted.contains(m_byFallingId.back()) || !m_numConsumers.contains(m_byFallingId.back()))
            m_byFallingId.pop_back();
        BaseNode* node = m_byFallingId.back();
        m_numConsumers.erase(node);
        drop({node});
        return node;
    }

private:
    /// Drops the drivers that reached a loop only through `dropped`, and theirs in turn.
    void drop(std::vector<const BaseNode*> dropped) {
        while (!dropped.empty()) {
            const BaseNode* node = dropped.back();
            dropped.pop_back();
            forEachBlockingDriver(m_subnet, *node, [&](const BaseNode* driver) {
                if (const auto entry = m_numConsumers.find(driver);
                    entry != m_numConsumers.end() && --entry->second == 0) {
                    m_numConsumers.erase(entry);
                    dropped.push_back(driver);
                }
            });
        }
    }

    Subnet m_subnet;
    std::vector<BaseNode*> m_byFallingId;
    /// For each member, how many inputs of members wait for it.
    std::unordered_map<const BaseNode*, size_t> m_numConsumers;
};

/// Hands out the nodes of a subnet as their drivers have been handed out.
class ReadyNodes {
public:
    explicit ReadyNodes(const Subnet& subnet) {
        for (BaseNode* node : subnet) {
            forEachBlockingDriver(subnet, *node, [&](const BaseNode*) { ++m_numBlockedInputs[node]; });
            if (!m_numBlockedInputs.contains(node))
                m_stack.push_back(node);
        }
    }

    void force(BaseNode* node) {
        m_numBlockedInputs.erase(node);
        m_stack.push_back(node);
    }

    /// Null when no node is ready.
    BaseNode* take() {
        if (m_stack.empty())
            return nullptr;
        BaseNode* node = m_stack.back();
        m_stack.pop_back();
        for (size_t i = 0; i < node->getNumOutputPorts(); ++i)
            if (node->getOutputType(i) != NodeIO::LATCHED)
                for (const NodePort consumer : node->getDirectlyDriven(i))
                    unblockInputOf(consumer.node);
        return node;
    }

private:
    void unblockInputOf(BaseNode* node) {
        if (const auto entry = m_numBlockedInputs.find(node); entry != m_numBlockedInputs.end() && --entry->second == 0)
            force(node);
    }

    std::vector<BaseNode*> m_stack;
    std::unordered_map<const BaseNode*, size_t> m_numBlockedInputs;
};

} // namespace

const std::vector<BaseNode*>& TopologicalSort::sort(const Subnet& subnet, LoopHandling loopHandling) {
    m_sorted.clear();
    m_unsortedNodes = subnet;

    ReadyNodes ready(subnet);
    std::optional<LoopNodes> loopNodes;
    while (true) {
        while (BaseNode* node = ready.take()) {
            m_unsortedNodes.remove(node);
            m_sorted.push_back(node);
        }
        if (m_unsortedNodes.empty() || loopHandling == IGNORE_LOOPS)
            return m_sorted;

        TSVL_CHECK(loopHandling != LOOPS_ARE_ERRORS, "Can't sort topologically, subnet contains loops, " +
                                                         std::to_string(m_unsortedNodes.size()) + " nodes remaining");
        if (!loopNodes)
            loopNodes.emplace(m_unsortedNodes);
        ready.force(loopNodes->takeFirst(m_unsortedNodes));
    }
}

} // namespace tsvl::hlim
