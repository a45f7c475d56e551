#pragma once

#include "tsvl/hlim/NodeGroup.h"
#include "tsvl/reporting/diagram/Shapes.h"

namespace documentation {

/// Where the command stream enters the data path and the result leaves it.
struct InnerCoreEnds {
    tsvl::reporting::Shape& commandEntry;
    tsvl::reporting::Shape& resultExit;
};

/// Draws the data path of the post-processed replay-check pipeline `core` into `block`, from left to right.
[[nodiscard]] InnerCoreEnds buildInnerCoreDiagram(const tsvl::hlim::NodeGroup& core, tsvl::reporting::Block& block);

} // namespace documentation
