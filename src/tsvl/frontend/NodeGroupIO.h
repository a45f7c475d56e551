#pragma once

#include "tsvl/frontend/BVec.h"
#include "tsvl/frontend/Bit.h"

#include <map>
#include <string>

namespace tsvl {

/// Hooks on all signals that enter or leave the nodes of a group, by name. Assigning to the outputs replaces the
/// group's content. Each crossing must be a signal node whose name is unique in its direction.
struct NodeGroupIO {
    explicit NodeGroupIO(hlim::NodeGroup* nodeGroup);

    std::map<std::string, BVec> inputBVecs;
    std::map<std::string, Bit> inputBits;
    std::map<std::string, BVec> outputBVecs;
    std::map<std::string, Bit> outputBits;
};

} // namespace tsvl
