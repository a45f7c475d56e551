/*
 * Draws the core's block diagram on a canvas and writes it out as SVG. For the packet interface,
 * the outer block and its two pins come first, then the inner core's data path, then the adapter
 * with its two FIFOs below that, and the lines between these parts last, because a line needs both
 * of its ends. The command-only interface gets just the outer block with one line in and one line
 * out. The small structs hold references to shapes on the canvas, so they are of use only while
 * that canvas lives.
 */
#include "generator/documentation/BlockDiagram.h"

#include "generator/GroupProperties.h"
#include "generator/documentation/DiagramParts.h"
#include "generator/documentation/InnerCoreDiagram.h"

namespace documentation {

using namespace tsvl::reporting;
using tsvl::hlim::NodeGroup;
using Tooltips = InterfaceSignals::Tooltips;

namespace {

/// What the diagram has whatever the interface: the outer block, and a pin over each of its sides.
struct Outline {
    // Members are initialized in the order of their declaration, so both pins are added before the
    // block. They can be placed only in the body, once the block exists to be placed against.
    Outline(Canvas& canvas, std::string title)
        : commandPin(canvas.addPin()), resultPin(canvas.addPin()),
          block(addEntity(canvas, std::move(title), "bd_entity2")) {
        commandPin.placeLeftOf(block, 20);
        commandPin.placeAbove(block, 20);
        resultPin.placeRightOf(block, 20);
        resultPin.placeAbove(block, 20);
    }

    Pin& commandPin;
    Pin& resultPin;
    Block& block;
};

/// The two FIFOs, between the junctions at which the streams join and part.
struct Adapter {
    // The junction at which in_cmd and in_packet come together before the frame FIFO.
    Block& input;
    // Takes the inner core's result, by the line that routeResult draws.
    Block& resultFifo;
    // The junction at which the lines of both FIFOs end and from which out_result and out_packet
    // leave.
    Block& output;
};

// Returns the connection it was given, so that a call can be wrapped around the one that draws the
// line.
Canvas::Connection& label(Canvas::Connection& connection, std::string name, const std::string& tooltip) {
    connection.name = std::move(name);
    connection.tooltip = tooltip;
    return connection;
}

Block& addJunction(Block& parent) {
    Block& junction = parent.addBlock();
    junction.setMinSize(20, 50);
    return junction;
}

// The memory's group supplies the tooltip of the inner box, so it must be the FIFO's memory and
// not the FIFO itself.
Block& addFifo(Block& parent, const NodeGroup& memory, float minWidth, float minMemoryWidth) {
    Block& fifo = parent.addBlock().name("FIFO");
    fifo.setMinSize(minWidth, 50);
    addMemoryBox(fifo, memory, "Fifo Memory", minMemoryWidth);
    return fifo;
}

// The frame FIFO is the anchor of this row: the junctions stand to its left and right, and the
// result FIFO above it. It is missing from the returned struct because its two lines are already
// drawn here, while the other three shapes still get lines from the callers.
Adapter addAdapter(Block& outer, Block& inner, const NodeGroup& adapterGroup) {
    Block& block = addEntity(outer, "", "bd_group");
    block.alignCenterX(inner);
    block.placeBelow(inner, 0);

    Block& input = addJunction(block);
    // The paths are relative to the adapter's group and must follow the design's hierarchy: the
    // frame FIFO has a group of its own around it, whereas the result FIFO lies directly below the
    // adapter.
    Block& frameFifo = addFifo(block, groupAt(adapterGroup, "FrameFifo0/scl_fifo0/scl_memory0"), 300, 160);
    frameFifo.placeRightOf(input, 50);
    Block& resultFifo = addFifo(block, groupAt(adapterGroup, "scl_fifo0/scl_memory0"), 150, 80);
    resultFifo.alignCenterX(frameFifo);
    resultFifo.placeAbove(frameFifo, 20);
    Block& output = addJunction(block);
    output.placeRightOf(frameFifo, 80);
    input.alignCenterY(frameFifo);
    output.alignCenterY(frameFifo);

    Canvas& canvas = *outer.m_canvas;
    canvas.connect(input, RIGHT, frameFifo, LEFT);
    // Both lines end on the same side of the junction. Anchors at one third and two thirds keep
    // their ends apart.
    canvas.connect(resultFifo, RIGHT, output, LEFT).to.fraction = {1, 3};
    canvas.connect(frameFifo, RIGHT, output, LEFT).to.fraction = {2, 3};
    return {input, resultFifo, output};
}

void connectStreams(Canvas& canvas, const Outline& outline, const Adapter& adapter, const Tooltips& tooltips) {
    // The packet pins stand further out and lower than the pins of the outline, so that the two
    // lines on each side run apart.
    Pin& packetIn = canvas.addPin();
    packetIn.placeLeftOf(outline.commandPin, 20);
    packetIn.placeBelow(outline.commandPin, 20);
    Pin& packetOut = canvas.addPin();
    packetOut.placeRightOf(outline.resultPin, 20);
    packetOut.placeBelow(outline.resultPin, 20);

    // Input lines end at a junction and output lines begin at one, so the anchor belongs to `to`
    // here and to `from` in the next lambda.
    const auto input = [&](const Pin& pin, Fraction anchor) -> Canvas::Connection& {
        Canvas::Connection& connection = canvas.connect(pin, BOTTOM, adapter.input, LEFT);
        connection.to.fraction = anchor;
        return connection;
    };
    const auto output = [&](const Pin& pin, Fraction anchor) -> Canvas::Connection& {
        Canvas::Connection& connection = canvas.connect(adapter.output, RIGHT, pin, BOTTOM);
        connection.from.fraction = anchor;
        return connection;
    };
    label(input(outline.commandPin, {1, 3}), "in_cmd", tooltips.cmdStream);
    label(input(packetIn, {2, 3}), "in_packet", tooltips.inPacket);
    // The anchors are swapped against the input side: there the command has 1/3 and the packet
    // 2/3, here the result has 2/3 and the packet 1/3.
    label(output(outline.resultPin, {2, 3}), "out_result", tooltips.resultStream);
    label(output(packetOut, {1, 3}), "out_packet", tooltips.outPacket);
}

/// Around the inner block's bottom right corner, back to the left, and down into the FIFO.
void routeResult(Block& outer, Block& inner, const Shape& resultExit, const Adapter& adapter,
                 const std::string& tooltip) {
    auto& corner = outer.add<ConnectionRouting>();
    corner.placeBelow(inner, 10);
    corner.placeRightOf(inner, 10);
    // Shares its x with the input junction and its y with the corner, which makes the way back to
    // the left a level line.
    auto& overInput = outer.add<ConnectionRouting>();
    overInput.alignCenterX(adapter.input);
    overInput.alignCenterY(corner);

    // The line consists of three pieces. Only the first carries the name, so that it appears once,
    // and only the last has an arrow head, at the FIFO.
    label(connectPlain(resultExit, LEFT, corner, TOP), "out_result", tooltip);
    connectPlain(corner, LEFT, overInput, TOP);
    outer.m_canvas->connect(overInput, BOTTOM, adapter.resultFifo, LEFT);
}

void buildBlockDiagram(Canvas& canvas, const NodeGroup& adapterGroup, const Tooltips& tooltips) {
    const Outline outline(canvas, "Davu-Ravira Vevo (Packet IF)");
    Block& inner = addEntity(outline.block, "Inner Davu-Ravira Vevo", "bd_entity2");
    const InnerCoreEnds core = buildInnerCoreDiagram(groupAt(adapterGroup, "AntiReplay0"), inner);
    const Adapter adapter = addAdapter(outline.block, inner, adapterGroup);

    connectStreams(canvas, outline, adapter, tooltips);
    // The command pin has two lines: connectStreams led one to the adapter's input junction, and
    // this one goes straight to the inner core.
    label(connectPlain(outline.commandPin, BOTTOM, core.commandEntry, RIGHT), "in_cmd", tooltips.cmdStream);
    routeResult(outline.block, inner, core.resultExit, adapter, tooltips.resultStream);
}

void buildCommandOnlyDiagram(Canvas& canvas, const Tooltips& tooltips) {
    const Outline outline(canvas, "Davu-Ravira Vevo (ESN/SA only IF)");
    label(connectPlain(outline.commandPin, BOTTOM, outline.block, LEFT), "cmd", tooltips.cmdStream);
    label(canvas.connect(outline.block, RIGHT, outline.resultPin, BOTTOM), "result", tooltips.resultStream);
}

} // namespace

// The groups below `root` are looked up for the packet interface only.
void renderBlockDiagram(std::ostream& stream, const NodeGroup& root, InterfaceKind kind, const Tooltips& tooltips) {
    Canvas canvas;
    if (kind == InterfaceKind::PACKET_IF)
        buildBlockDiagram(canvas, groupAt(root, "FrameAdapter0"), tooltips);
    else
        buildCommandOnlyDiagram(canvas, tooltips);
    // Nothing reaches the stream before this call, when the whole drawing is in place.
    canvas.render(stream);
}

} // namespace documentation
