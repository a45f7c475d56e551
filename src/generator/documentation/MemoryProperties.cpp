/*
 * Reads the description of an external memory from the properties of its node groups. The group
 * that findExternalInterface returns holds the pin names and bus widths, from which
 * ExternalMemoryPins builds its ports; the size comes from the memory's own group.
 */
#include "generator/documentation/MemoryProperties.h"

#include "generator/GroupProperties.h"

namespace documentation {

using tsvl::BitWidth;
using tsvl::hlim::NodeGroup;

namespace {

// The flag is read before the name, as in port_0_has_readEnable and then
// port_0_pinName_readEnable. An enable keeps the port's defaults of a single bit.
std::optional<Port> findEnable(const NodeGroup& interface, const std::string& port, const std::string& role) {
    if (!interface.getProperties()[port + "_has_" + role].as<bool>())
        return std::nullopt;
    return Port{textOf(interface, port + "_pinName_" + role), Port::OUT};
}

Port findBus(const NodeGroup& interface, const std::string& port, const std::string& role, Port::Direction direction) {
    return {textOf(interface, port + "_pinName_" + role), direction, Port::VECTOR,
            BitWidth(numberOf(interface, port + "_width_" + role))};
}

} // namespace

// Port 0 is taken as the read port and port 1 as the write port. Directions are seen from the
// core, so the read data is the one input.
ExternalMemoryPins::ExternalMemoryPins(const NodeGroup& interface)
    : readEnable(findEnable(interface, "port_0", "readEnable")),
      readAddress(findBus(interface, "port_0", "addr", Port::OUT)),
      readData(findBus(interface, "port_0", "readData", Port::IN)),
      writeEnable(findEnable(interface, "port_1", "writeEnable")),
      writeAddress(findBus(interface, "port_1", "addr", Port::OUT)),
      writeData(findBus(interface, "port_1", "writeData", Port::OUT)) {}

// Gives four to six pins, depending on which enables exist, with the read side first.
std::vector<Port> ExternalMemoryPins::all() const {
    std::vector<Port> pins;
    if (readEnable)
        pins.push_back(*readEnable);
    pins.insert(pins.end(), {readAddress, readData});
    if (writeEnable)
        pins.push_back(*writeEnable);
    pins.insert(pins.end(), {writeAddress, writeData});
    return pins;
}

const NodeGroup* findExternalInterface(const NodeGroup& memory) {
    const NodeGroup* physical = memory.findChild("physical_memory0");
    // A physical memory counts as external only if it has the numPorts property; the child's
    // existence alone isn't enough.
    return physical && physical->getProperties()["numPorts"].isDefined() ? physical : nullptr;
}

// A memory of 1024 words of 32 bits has 32768 bits.
BitWidth totalSizeOf(const NodeGroup& memory) {
    return BitWidth(numberOf(memory, "word_width")) * numberOf(memory, "num_words");
}

} // namespace documentation
