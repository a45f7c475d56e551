/*
 * Provides the building blocks from which both parts of the block diagram are put together: titled
 * blocks, boxes for memories and lines without heads. The looks come from CSS classes, the memory
 * details from the properties of the design's node groups.
 */
#include "generator/documentation/DiagramParts.h"

#include "generator/GroupProperties.h"
#include "generator/documentation/MemoryProperties.h"
#include "generator/documentation/Tables.h"

namespace documentation {

using namespace tsvl::reporting;
using tsvl::hlim::NodeGroup;

Block& addEntity(Shape& parent, std::string name, std::string cssClass) {
    Block& block = parent.addBlock().name(std::move(name));
    block.m_cssClass = std::move(cssClass);
    block.m_padding.fill(20);
    // Must follow the fill, which would otherwise overwrite the extra room for the title.
    block.m_padding[TOP] = 40;
    return block;
}

void memoryTooltip(const NodeGroup& memory, const std::string& title, Block& block) {
    std::ostringstream tooltip;
    tooltip << title << "\n   Path: " << memory.getInstancePath();
    // A memory of 1024 words of 32 bits reads "1024x32", followed by its total size in
    // parentheses.
    tooltip << "\n   Geometry: " << textOf(memory, "num_words") << 'x' << textOf(memory, "word_width") << " ("
            << totalSizeOf(memory) << ')';
    tooltip << "\n   Latency: " << textOf(memory, "readLatency");
    tooltip << "\n   Type: " << textOf(memory, "type");
    tooltip << "\n   Primitive: " << memory.getProperties()["primitive"].as(std::string());
    block.name(title).setTooltip(tooltip.str());
}

Block& addMemoryBox(Shape& parent, const NodeGroup& memory, const std::string& title, float minWidth) {
    Block& box = parent.addBlock();
    box.m_cssClass = "bd_bram";
    box.setMinSize(minWidth, 20);
    memoryTooltip(memory, title, box);
    return box;
}

// The line is added to the canvas of `from`, so both shapes must lie on the same one. Only the CSS
// class takes the arrow head away.
Canvas::Connection& connectPlain(const Shape& from, Side fromSide, const Shape& to, Side toSide) {
    Canvas::Connection& connection = from.m_canvas->connect(from, fromSide, to, toSide);
    connection.cssClass = "bd_connection_no_head";
    return connection;
}

} // namespace documentation
