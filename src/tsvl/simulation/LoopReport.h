#pragma once

#include "tsvl/simulation/StateMapping.h"

#include <vector>

namespace tsvl::sim {

/// Finds the loop among the nodes that could not be scheduled, lists it on the standard output, moves it into a new
/// group "loopGroup", draws it into the working directory, and throws a design error.
[[noreturn]] void reportCombinationalLoop(hlim::Circuit& circuit, const hlim::Subnet& compiled,
                                          const StateMapping& mapping, const std::vector<hlim::BaseNode*>& remaining);

} // namespace tsvl::sim
