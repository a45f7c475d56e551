#pragma once

#include "tsvl/simulation/Operation.h"
#include "tsvl/simulation/ProgramData.h"

#include <span>
#include <vector>

namespace tsvl::sim {

/// Translates nodes, given in the order of their evaluation, into operations on words. A node that is rare, or wired
/// in a rare way, becomes a call of its hook. Adds the memories and the further words it needs to `data`.
[[nodiscard]] std::vector<Operation> lowerNodes(std::span<const MappedNode* const> nodes, ProgramData& data);

} // namespace tsvl::sim
