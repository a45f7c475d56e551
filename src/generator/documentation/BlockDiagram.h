#pragma once

#include "generator/InterfaceKind.h"
#include "generator/documentation/InterfaceSignals.h"
#include "tsvl/hlim/NodeGroup.h"

#include <iosfwd>

namespace documentation {

/// Writes the block diagram of the post-processed design as SVG.
void renderBlockDiagram(std::ostream& stream, const tsvl::hlim::NodeGroup& root, InterfaceKind kind,
                        const InterfaceSignals::Tooltips& tooltips);

} // namespace documentation
