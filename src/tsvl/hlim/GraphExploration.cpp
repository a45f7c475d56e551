/*
 * Walks the graph with an explicit stack of ports still to be visited. The constructor fills it
 * from the start port, and each increment pops the top and pushes that node's neighbours, unless
 * the visit asked to backtrack. The walk is over when the stack is empty.
 */
#include "tsvl/hlim/GraphExploration.h"

#include "tsvl/hlim/supportNodes/Node_ExportOverride.h"
#include "tsvl/utils/Exceptions.h"

namespace tsvl::hlim {

template<Direction direction>
bool Exploration<direction>::Visit::isSignal() const {
    return isNode<Node_Signal>(node());
}

template<Direction direction>
bool Exploration<direction>::Visit::isBranchingForward() const {
    size_t consumers = 0;
    // Summed over the outputs, so two outputs with one consumer each count as branching.
    for (size_t i = 0; i < node()->getNumOutputPorts(); ++i)
        consumers += node()->getDirectlyDriven(i).size();
    return consumers > 1;
}

template<Direction direction>
bool Exploration<direction>::Visit::isBranchingBackward() const {
    size_t drivers = 0;
    // Counts connected inputs, not distinct drivers: one output wired to two inputs gives 2.
    for (size_t i = 0; i < node()->getNumInputPorts(); ++i)
        drivers += node()->getDriver(i).node != nullptr;
    return drivers > 1;
}

template<Direction direction>
Exploration<direction>::Iterator::Iterator(const Exploration& exploration)
    : m_skipDependencies(exploration.m_skipDependencies), m_skipExportOnly(exploration.m_skipExportOnly),
      m_isEndIterator(false) {
    const NodePort start = exploration.m_start;
    if (!start.node)
        return;
    // Neither skip flag is consulted for this first step, so a backward walk that starts on an
    // export input does follow it.
    if constexpr (direction == Direction::FORWARD)
        m_stack = start.node->getDirectlyDriven(start.port);
    else if (const NodePort driver = start.node->getDriver(start.port); driver.node)
        m_stack.push_back(driver);
}

template<Direction direction>
auto Exploration<direction>::Iterator::operator++() -> Iterator& {
    if (m_stack.empty())
        return *this;
    const BaseNode* node = m_stack.back().node;
    m_stack.pop_back();
    // Reading the flag also clears it, so a backtrack prunes one node and the walk resumes with
    // the ports already stacked.
    if (!std::exchange(m_backtracking, false))
        pushNeighbours(*node);
    return *this;
}

template<Direction direction>
bool Exploration<direction>::Iterator::operator!=(const Iterator& rhs) const {
    TSVL_CHECK(rhs.m_isEndIterator);
    return !m_stack.empty();
}

template<Direction direction>
void Exploration<direction>::Iterator::pushNeighbours(const BaseNode& node) {
    if constexpr (direction == Direction::FORWARD) {
        for (size_t i = 0; i < node.getNumOutputPorts(); ++i) {
            if (m_skipDependencies && node.getOutputConnectionType(i).interpretation == ConnectionType::DEPENDENCY)
                continue;
            m_stack.insert(m_stack.end(), node.getDirectlyDriven(i).begin(), node.getDirectlyDriven(i).end());
        }
    } else {
        // The last port pushed is popped first. With inputs 0, 1 and 2 connected, everything
        // behind 2 is walked before 1 is visited.
        for (size_t i = 0; i < node.getNumInputPorts(); ++i) {
            const NodePort driver = node.getDriver(i);
            if (!driver.node || (m_skipDependencies && outputIsDependency(driver)))
                continue;
            if (m_skipExportOnly && i == Node_ExportOverride::EXPORT_INPUT && node.is<Node_ExportOverride>())
                continue;
            m_stack.push_back(driver);
        }
    }
}

template<Direction direction>
Exploration<direction> Exploration<direction>::skipDependencies() const {
    Exploration copy = *this;
    copy.m_skipDependencies = true;
    return copy;
}

template<Direction direction>
Exploration<direction> Exploration<direction>::skipExportOnly() const {
    Exploration copy = *this;
    copy.m_skipExportOnly = true;
    return copy;
}

// The header declares both instantiations extern, so other units link against the definitions
// generated here.
template class Exploration<Direction::FORWARD>;
template class Exploration<Direction::BACKWARD>;

} // namespace tsvl::hlim
