/*
 * Draws the inside of the replay check as a row: entry point, pipeline registers, control logic,
 * first stage, second stage and exit point, with the memories above the parts that use them.
 * Latency, stage count and memory details are read from the node groups of the post-processed
 * design, so the group paths here must match its hierarchy. The second stage is created first
 * because the rest of the row takes its height from it. The entry and exit points are returned so
 * that the outer diagram can attach its own lines.
 */
#include "generator/documentation/InnerCoreDiagram.h"

#include "generator/GroupProperties.h"
#include "generator/documentation/DiagramParts.h"
#include "generator/documentation/MemoryProperties.h"
#include "generator/documentation/Tables.h"

namespace documentation {

using namespace tsvl::reporting;
using tsvl::hlim::NodeGroup;

namespace {

/// Continues the data path, whose height the second stage decides.
void placeOnPath(Shape& shape, Shape& previous, float distance, Shape& secondStage) {
    shape.placeRightOf(previous, distance);
    shape.alignCenterY(secondStage);
}

void placeOver(Shape& shape, Shape& below, float distance) {
    shape.placeAbove(below, distance);
    shape.alignCenterX(below);
}

/// Returns the point at which the lines from the pins meet.
Shape& addMemoryPins(Block& memoryBlock, const std::vector<Port>& ports) {
    // The list of ports must not be empty, since the junction is placed below the first pin.
    std::vector<Pin*> pins;
    for (const Port& port : ports) {
        Pin& pin = memoryBlock.addPin();
        pin.setTooltip(port.name);
        // The first pin has no neighbour to stand beside; the others form a row to its right.
        if (!pins.empty())
            pin.placeRightOf(*pins.back(), 4);
        pins.push_back(&pin);
    }

    auto& junction = memoryBlock.add<ConnectionRouting>();
    junction.placeBelow(*pins.front(), 20);
    junction.alignCenterX(memoryBlock);
    // The first half of the pins is reached from the junction's left and the rest from its right.
    // With an odd number the right side gets one more: of 5 pins, 2 go left and 3 go right.
    for (size_t i = 0; i < pins.size(); ++i)
        connectPlain(junction, i < pins.size() / 2 ? LEFT : RIGHT, *pins[i], BOTTOM);
    return junction;
}

void addBitmapMemory(Block& block, const NodeGroup& memory, Block& secondStage) {
    // Draws the line to whichever shape stands for the memory, labelled with the width of a word,
    // such as "64 bit word width".
    const auto connectTo = [&](const Shape& target) {
        connectPlain(secondStage, TOP, target, BOTTOM).width = textOf(memory, "word_width") + " bit word width";
    };

    // Null means that the memory lies within the core, and a plain memory box is enough.
    const NodeGroup* interface = findExternalInterface(memory);
    if (!interface) {
        Block& box = addMemoryBox(block, memory, "Memory");
        placeOver(box, secondStage, 20);
        connectTo(box);
        return;
    }

    Block& external = block.addBlock();
    external.m_cssClass = "bd_entity2";
    memoryTooltip(memory, "External Memory", external);
    placeOver(external, secondStage, 20);
    // Pins and line are drawn for an interface with two ports; with another number, the external
    // block stands alone.
    if (numberOf(*interface, "numPorts") == 2)
        connectTo(addMemoryPins(external, ExternalMemoryPins(*interface).all()));
}

Block& addSecondStage(Block& block, const NodeGroup& core) {
    Block& stage = addEntity(block, "Second Stage");
    stage.setTooltip("Second stage of the physical window implementation. This stage actually holds a bitmap with one "
                     "bit per window entry.");
    addBitmapMemory(block, groupAt(core, "SecondLookupStage0/scl_memory0"), stage);
    return stage;
}

/// Returns the last register or, without any, `entry`.
Shape& addPipelineRegisters(Block& block, uint64_t latency, Shape& entry, Shape& secondStage) {
    // Starting at the entry lets the first register be placed and connected like the others, and
    // makes a latency of 0 return the entry itself.
    Shape* previous = &entry;
    for (uint64_t i = 0; i < latency; ++i) {
        auto& reg = block.add<Register>();
        reg.setMinSize(10, 5);
        reg.setTooltip(
            concat("Pipeline register, actually distributed throughout the core.\n    Total latency: ", latency));
        // Long pipelines are drawn closer together: 10 registers stand 16 apart, 11 or more stand
        // 10 apart.
        placeOnPath(reg, *previous, latency <= 10 ? 16 : 10, secondStage);
        // Joins each register to the one before it. The line from the last one to the control
        // logic is left to the caller.
        block.m_canvas->connect(*previous, RIGHT, reg, LEFT);
        previous = &reg;
    }
    return *previous;
}

Block& addControlLogic(Block& block, const NodeGroup& core) {
    const uint64_t numStages = numberOf(groupAt(core, "lastSequenceNumber0"), "numStages");
    Block& control = addEntity(block, "Control Logic");
    control.setTooltip(concat("Control logic w. memories for holding connection status (activation, highest sequence "
                              "number).\nHighest sequence number memory and comparisons are split into ",
                              numStages, " stages, but only the memory for one is shown here."));

    // The group lets both memories be centred over the control logic as one shape.
    auto& memories = block.add<Group>();
    placeOver(memories, control, 5);
    Block& activation = addMemoryBox(memories, groupAt(core, "active0/scl_memory0"), "Memory");
    // Only the memory of stage 0 is drawn, and its title gives the number of stages, as in "Memory
    // x4".
    Block& highest =
        addMemoryBox(memories, groupAt(core, "lastSequenceNumber0/stage0/scl_memory0"), concat("Memory x", numStages));
    highest.placeRightOf(activation, 5);
    // Separate anchors keep the two lines from starting at the same point of the control logic.
    connectPlain(control, TOP, activation, BOTTOM).from.fraction = {2, 3};
    connectPlain(control, TOP, highest, BOTTOM).from.fraction = {1, 3};
    return control;
}

Block& addFirstStage(Block& block, const NodeGroup& core) {
    Block& stage = addEntity(block, "First Stage");
    stage.setTooltip("First stage of the physical window implementation.");
    // Added to the surrounding block and not to the stage, so that it can stand above the stage.
    Block& box = addMemoryBox(block, groupAt(core, "FirstLookupStage0/scl_memory0"), "Memory");
    placeOver(box, stage, 5);
    connectPlain(stage, TOP, box, BOTTOM);
    return stage;
}

} // namespace

InnerCoreEnds buildInnerCoreDiagram(const NodeGroup& core, Block& block) {
    // Needed before everything else as the reference for the height. Its own place in the row is
    // set further below, once the first stage exists.
    Block& secondStage = addSecondStage(block, core);

    auto& entry = block.add<ConnectionRouting>();
    entry.m_minSize = {5, 0};
    entry.alignCenterY(secondStage);
    // Without registers this is the entry, and the line to the control logic then starts there.
    Shape& lastRegister = addPipelineRegisters(block, numberOf(core, "latency"), entry, secondStage);

    Block& control = addControlLogic(block, core);
    placeOnPath(control, lastRegister, 50, secondStage);
    Block& firstStage = addFirstStage(block, core);
    placeOnPath(firstStage, control, 50, secondStage);
    secondStage.placeRightOf(firstStage, 20);
    auto& exit = block.add<ConnectionRouting>();
    placeOnPath(exit, secondStage, 50, secondStage);

    Canvas& canvas = *block.m_canvas;
    canvas.connect(lastRegister, RIGHT, control, LEFT);
    canvas.connect(control, RIGHT, firstStage, LEFT);
    canvas.connect(firstStage, RIGHT, secondStage, LEFT);
    // Without a head, because the outer diagram continues the line from the exit point.
    connectPlain(secondStage, RIGHT, exit, LEFT);
    return {entry, exit};
}

} // namespace documentation
