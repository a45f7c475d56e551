#pragma once

#include "tsvl/simulation/StateMapping.h"

#include <vector>

namespace tsvl::sim {

struct Schedule {
    /// Every node after those it waits for; of the nodes that are ready, the one with the smallest id first.
    std::vector<const MappedNode*> ordered;
    /// The nodes on or behind a combinational loop, by ascending id.
    std::vector<hlim::BaseNode*> remaining;
};

/// Whether the readers of the value must wait until its node has been evaluated.
[[nodiscard]] bool needsEvaluation(const Placement& value);

[[nodiscard]] Schedule scheduleNodes(const StateMapping& mapping);

} // namespace tsvl::sim
