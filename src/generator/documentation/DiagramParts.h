#pragma once

#include "tsvl/hlim/NodeGroup.h"
#include "tsvl/reporting/diagram/Canvas.h"

/// The shapes and lines that the two halves of the block diagram have in common.
namespace documentation {

/// A block with room around its children and for a title bar.
tsvl::reporting::Block& addEntity(tsvl::reporting::Shape& parent, std::string name,
                                  std::string cssClass = "bd_operation");

/// Names the block, and describes the memory in its tooltip.
void memoryTooltip(const tsvl::hlim::NodeGroup& memory, const std::string& title, tsvl::reporting::Block& block);

tsvl::reporting::Block& addMemoryBox(tsvl::reporting::Shape& parent, const tsvl::hlim::NodeGroup& memory,
                                     const std::string& title, float minWidth = 80);

/// A connection without arrow head.
tsvl::reporting::Canvas::Connection& connectPlain(const tsvl::reporting::Shape& from, tsvl::reporting::Side fromSide,
                                                  const tsvl::reporting::Shape& to, tsvl::reporting::Side toSide);

} // namespace documentation
