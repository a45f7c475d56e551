/*
 * Walks the tree of node groups for memories whose pins lead out of the core, and writes a
 * subsection for each one found. The search runs to its end first, and the position of a memory in
 * the resulting list then numbers its section and table labels. Each subsection gets a table of
 * pins and a table of properties, followed by notes on timing. The pins go through the shared
 * InterfaceSignals, so that they show up beyond this page too, while the properties are written
 * straight to their table.
 */
#include "generator/documentation/MemoryInterfacesPage.h"

#include "generator/GroupProperties.h"
#include "generator/documentation/MemoryProperties.h"
#include "generator/documentation/Tables.h"
#include "tsvl/reporting/Html.h"

#include <boost/algorithm/string/replace.hpp>

namespace documentation {

using namespace tsvl::reporting;
using tsvl::hlim::NodeGroup;

namespace {

// Compared with the whole instance path, so a change to the name or nesting of any group along it
// makes the bitmap lose its special heading and introduction and appear under its path like any
// other memory.
constexpr std::string_view BITMAP_PATH = "/FrameAdapter0/AntiReplay0/SecondLookupStage0/scl_memory0";

/// From the last to the first, which puts the bitmap before the core's smaller memories.
void collectExternalMemories(const NodeGroup& group, std::vector<const NodeGroup*>& memories) {
    // The search doesn't descend into a memory group. One without external pins is passed over,
    // and its children are not looked at either. Siblings are visited in reverse at each level:
    // with children A and B, all memories below B come before those below A.
    if (group.getName() != "scl_memory")
        for (auto child = group.getChildren().rbegin(); child != group.getChildren().rend(); ++child)
            collectExternalMemories(**child, memories);
    else if (findExternalInterface(group))
        memories.push_back(&group);
}

void addPins(Table& table, const ExternalMemoryPins& pins, uint64_t latency, InterfaceSignals& signals) {
    // The pin names end up inside descriptions, which are HTML source, so they are escaped here.
    const std::string readAddress = escapeHtml(pins.readAddress.name);
    const std::string readData = escapeHtml(pins.readData.name);
    // Enable pins are optional, and a memory without one gets no row for it. With a latency of 2,
    // a read signalled in cycle 10 is described as giving its data in cycle 12.
    if (pins.readEnable)
        signals.addSignal(table, *pins.readEnable,
                          concat("Asserted high to signal a read. When high, the memory content adddressed by ",
                                 readAddress, " is expected on ", readData, " after ", latency,
                                 " cycles (subject to read-during-write conflicts). Similarly when low, the "
                                 "corresponding beat after ",
                                 latency, " cycles in ", readData, " may be undefined."));
    signals.addSignal(table, pins.readAddress, "Memory address to read from. Address is in words.");
    signals.addSignal(table, pins.readData,
                      concat("Memory read from the address applied to ", readAddress, ' ', latency,
                             " cycles earlier (subject to read-during-write conflicts)."));
    if (pins.writeEnable)
        signals.addSignal(table, *pins.writeEnable, "Asserted high to signal a write.");
    signals.addSignal(table, pins.writeAddress, "Memory address to write to. Address is in words.");
    signals.addSignal(table, pins.writeData,
                      "Data to write to the memory at the address " + escapeHtml(pins.writeAddress.name));
}

// The policy is handed in because it is a property of the interface group, whereas the other
// values are read from the memory's own group.
void addProperties(Table& table, const NodeGroup& memory, std::string_view policy) {
    addConfigRow(table, "Total size", concat(totalSizeOf(memory)));
    addConfigRow(table, "Width (size of a word)", textOf(memory, "word_width"));
    addConfigRow(table, "Depth (number of words)", textOf(memory, "num_words"));
    addConfigRow(table, "Read latency (in cycles)", textOf(memory, "readLatency"));
    addConfigRow(table, "Read during write policy (cross port)", policy);
}

void explainTiming(Section& section, uint64_t latency, std::string_view policy) {
    // A latency of zero gets no explanation here, but it still has its row in the property table.
    if (latency != 0)
        section << "<br/> The memory is expected to have a fixed read latency of " << latency << " cycles.\n"
                << "A change of read address should result in (potentially) different data being output " << latency
                << " cycles later.\n";
    // Only this exact policy name is explained in words; any other appears solely as the value in
    // the property table.
    if (policy == "DONT_CARE")
        section << "If reads and writes happen to the same address but in different cycles, they are expected to be "
                   "consistent chronologically, i.e. a later read picking up an earlier write.\n"
                   "If a read and write happen to the same address in the same cycle, the write is expected to "
                   "succeed, but the read may return undefined data.";
}

/// A heading of one long word, which a narrow column may break after each slash.
std::string titleOfPath(std::string_view path) {
    // Escaping has to come first, or it would turn the inserted break hints into visible text. The
    // path "/a/b" gets one hint after each of its two slashes.
    return boost::replace_all_copy(escapeHtml(path), "/", "/<wbr>");
}

// The memory must have an external interface, as the result of the lookup is dereferenced without
// a test. The groups gathered by collectExternalMemories fulfil this.
void describeMemory(Section& page, const NodeGroup& memory, size_t index, InterfaceSignals& signals) {
    const NodeGroup& interface = *findExternalInterface(memory);
    const uint64_t latency = numberOf(memory, "readLatency");
    const std::string policy = textOf(interface, "crossPortReadDuringWrite");
    const std::string path = memory.getInstancePath();
    const bool isBitmap = path == BITMAP_PATH;
    // The index keeps labels apart when there are several memories: the first gets
    // tbl:mem_signals_0, the second tbl:mem_signals_1. The same strings serve the references in
    // the text and the tables below, so the two cannot diverge.
    const std::string signalsLabel = concat("tbl:mem_signals_", index);
    const std::string propertiesLabel = concat("tbl:mem_properties_", index);

    Section& section =
        page.addSubSection(isBitmap ? "Second Stage Memory" : titleOfPath(path), concat("sec:mem_", index));
    if (isBitmap)
        section << "This memory is the actual bitmap of the physical windows of all connections.\n";
    section << "An external implementation of this memory must be connected to the signals described <<<Table "
            << signalsLabel << ">>>.\n"
            << "These signals are part of the portmap of this core's top entity.\n"
            << "<br/>The properties that are expected of the external memory are listed in <<<Table " << propertiesLabel
            << ">>>.\n";

    Table& pinTable = addSignalTable(section, {"Signals of external memory", signalsLabel,
                                               "Signals of the portmap of the core's top entity to which the external "
                                               "memory must be connected. In/out direction from the perspective of "
                                               "this core."});
    // This table isn't in the map of overview tables, so it is passed along directly instead of
    // being looked up by label.
    addPins(pinTable, ExternalMemoryPins(interface), latency, signals);
    Table& propertyTable = addParameterTable(section, {"External memory properties", propertiesLabel,
                                                       "Properties that are expected of the external memory."});
    addProperties(propertyTable, memory, policy);
    explainTiming(section, latency, policy);
}

} // namespace

void writeMemoryInterfacesPage(Section& page, const NodeGroup& root, InterfaceSignals& signals) {
    std::vector<const NodeGroup*> memories;
    collectExternalMemories(root, memories);

    page << "This page describes all memories that must be implemented outside of the core.\n";
    if (memories.empty())
        page << "However, in the current configuration, all memories are implemented internally.\n";
    // An empty list leaves just the two introductory sentences on the page.
    for (size_t index = 0; index < memories.size(); ++index)
        describeMemory(page, *memories[index], index, signals);
}

} // namespace documentation
