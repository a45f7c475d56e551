#pragma once

#include "tsvl/hlim/Subnet.h"

#include <vector>

namespace tsvl::hlim {

/// Orders a subnet so that every node follows its drivers. LATCHED outputs and drivers outside the subnet impose no
/// order.
class TopologicalSort {
public:
    enum LoopHandling {
        LOOPS_ARE_ERRORS,
        BREAK_LOOPS, ///< Of the nodes on or between loops, the one with the lowest id is taken early.
        IGNORE_LOOPS ///< Loops and all that depends on them are left out.
    };

    /// The result is valid until the next sort.
    const std::vector<BaseNode*>& sort(const Subnet& subnet, LoopHandling loopHandling = LOOPS_ARE_ERRORS);

    /// What the last sort left out.
    [[nodiscard]] const Subnet& getUnsortedNodes() const { return m_unsortedNodes; }

private:
    std::vector<BaseNode*> m_sorted;
    Subnet m_unsortedNodes;
};

} // namespace tsvl::hlim
