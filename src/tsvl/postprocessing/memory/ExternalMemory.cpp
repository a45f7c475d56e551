/*
 * Replaces an external memory by pins of the design and registers a simulation process that plays
 * the memory behind them. replaceWithIOPins first refuses memories that the pins or the simulation
 * can't represent. PinInterface then converts the reads and after them the writes, connecting the
 * pins and writing the group's properties as it goes. The converted ports go into the model too,
 * so properties and simulation speak of the same pins. Taken names, port number and rename flag
 * live in one PinInterface, which therefore has to convert all ports of the memory.
 */
#include "tsvl/hlim/NodeGroup.h"
#include "tsvl/hlim/coreNodes/Node_Pin.h"
#include "tsvl/hlim/coreNodes/Node_Register.h"
#include "tsvl/hlim/supportNodes/Node_Memory.h"
#include "tsvl/postprocessing/MemoryGroup.h"
#include "tsvl/postprocessing/NodeBuilder.h"
#include "tsvl/postprocessing/memory/ExternalMemoryModel.h"
#include "tsvl/postprocessing/memory/PortWiring.h"
#include "tsvl/utils/Text.h"

#include <iostream>
#include <map>
#include <optional>
#include <set>

namespace tsvl::hlim {

namespace {

/// The settings read here, so that a run that stops early does not take them for misspelt ones.
const NodeGroup::SettingNames SETTINGS{"prefix", "readLatency", "type"};

using ConvertedPort = ExternalMemoryModel::ConvertedPort;

/// Turns the ports of one memory into pins, and describes them, numbered in that order, in the group's properties.
class PinInterface {
public:
    // The pins are created in the parent of the memory's group, while the properties are those of
    // the memory's group itself. Existing pin names are gathered only here, so no other pins may
    // be added between construction and the last conversion.
    PinInterface(Circuit& circuit, NodeGroup* memoryNodeGroup, std::string namePrefix)
        : m_build(circuit, memoryNodeGroup->getParent()), m_properties(memoryNodeGroup->getProperties()),
          m_namePrefix(std::move(namePrefix)) {
        for (const auto& node : circuit.getNodes())
            if (node->is<Node_Pin>())
                m_takenNames.insert(utils::toLower(node->getName()));
        // Not every memory has enables. Theirs get the number of their buses, or they'd seem to be another memory's.
        m_firstNumber = findFreeNumber("rd_readdata");
    }

    // The latency registers get no pins. Their number goes into the model instead, which holds the
    // data back for as many cycles: two registers give a latency of 2.
    ConvertedPort convert(const MemoryGroup::ReadPort& rp) {
        ConvertedPort port;
        port.addr = bringOutBus("rd_address", "addr", addressOf(rp.node));
        port.enable = bringOutEnable("rd_read", "readEnable", readEnableOf(rp.node));
        port.data = bringInBus("rd_readdata", "readData", rp.dataOutput);
        port.width = getOutputWidth(rp.dataOutput);
        port.latency = rp.dedicatedReadLatencyRegisters.size();
        ++m_portNumber;
        return port;
    }

    // Only wrEnable is brought out, as the lowering treats the two enables of a write port as one.
    ConvertedPort convert(const MemoryGroup::WritePort& wp) {
        ConvertedPort port;
        port.addr = bringOutBus("wr_address", "addr", addressOf(wp.node));
        port.data = bringOutBus("wr_writedata", "writeData", writeDataOf(wp.node));
        port.enable = bringOutEnable("wr_write", "writeEnable", wp.node->getDriver(Node_MemPort::Inputs::wrEnable));
        port.width = getOutputWidth(writeDataOf(wp.node));
        ++m_portNumber;
        return port;
    }

    /// Whether a pin did not get the name that the memory's name asks for, since that was taken.
    [[nodiscard]] bool isRenamed() const { return m_isRenamed; }
    [[nodiscard]] const std::string& firstName() const { return m_firstName; }
    [[nodiscard]] const std::string& lastName() const { return m_lastName; }

private:
    // For port 0 and the key "pinName_addr" this is "port_0_pinName_addr".
    [[nodiscard]] utils::PropertyTree property(const std::string& key) const {
        return m_properties["port_" + std::to_string(m_portNumber) + '_' + key];
    }

    // Number 1 stays unwritten: "rd_address", then "rd_address_2".
    [[nodiscard]] std::string numberedName(const std::string& word, size_t number) const {
        return m_namePrefix + word + (number == 1 ? "" : '_' + std::to_string(number));
    }

    // Compares in lower case, so without a prefix a foreign pin "RD_ADDRESS" blocks "rd_address"
    // and the result is 2. The search starts over at the first number each time, which is how the
    // second port of a kind gets past the names of the first.
    [[nodiscard]] size_t findFreeNumber(const std::string& word) const {
        size_t number = m_firstNumber;
        while (m_takenNames.contains(utils::toLower(numberedName(word, number))))
            ++number;
        return number;
    }

    /// VHDL ignores case. Were the export left to rename a port, the properties would name the wrong one.
    std::string takeUniqueName(const std::string& word) {
        std::string name = numberedName(word, findFreeNumber(word));
        m_takenNames.insert(utils::toLower(name));
        return name;
    }

    // The name is compared with the one due to the n-th use of the word: the second "rd_address"
    // pin should be "rd_address_2", and a 3 there counts as renamed. Once the flag is set the uses
    // are no longer counted, which does not matter, as the flag is never cleared.
    Node_Pin* createPin(bool isInputPin, const std::string& word, const std::string& role) {
        auto* pin = m_build.create<Node_Pin>(isInputPin);
        pin->setName(takeUniqueName(word));
        property("pinName_" + role) = pin->getName();
        // Left alone, the n-th port of a kind is numbered n.
        m_isRenamed = m_isRenamed || pin->getName() != numberedName(word, ++m_uses[word]);
        m_firstName = m_firstName.empty() ? pin->getName() : m_firstName;
        m_lastName = pin->getName();
        return pin;
    }

    // A bus without a driver still gets its pin, name and width entry, just no connection, so that
    // the port's properties stay complete.
    Node_Pin* bringOutBus(const std::string& word, const std::string& role, NodePort driver) {
        Node_Pin* pin = createPin(/*isInputPin=*/false, word, role);
        if (driver.node)
            pin->connect(driver);
        // Asked of the pin rather than of the driver, which may be missing.
        property("width_" + role) = pin->getConnectionType().width;
        return pin;
    }

    // The "has_" property is written in both cases. A missing enable uses up no name: if only the
    // second of two read ports has one, its pin is "rd_read" and not "rd_read_2".
    Node_Pin* bringOutEnable(const std::string& word, const std::string& role, NodePort driver) {
        property("has_" + role) = driver.node != nullptr;
        if (!driver.node)
            return nullptr;
        Node_Pin* pin = createPin(/*isInputPin=*/false, word, role);
        pin->connect(driver);
        return pin;
    }

    // A single bit that is no vector has to stay a plain bit, or the consumers would be handed
    // another type than before.
    Node_Pin* bringInBus(const std::string& word, const std::string& role, NodePort replaced) {
        Node_Pin* pin = createPin(/*isInputPin=*/true, word, role);
        if (outputIsBVec(replaced))
            pin->setWidth(getOutputWidth(replaced));
        else
            pin->setBool();
        property("width_" + role) = getOutputWidth(replaced);
        // Comes last, when the pin already has the type that the consumers expect.
        replaced.node->moveConsumers(replaced.port, {pin, 0});
        return pin;
    }

    NodeBuilder m_build;
    utils::PropertyTree m_properties;
    std::string m_namePrefix;
    // In lower case. The names of this memory's own pins are added as they are taken.
    std::set<std::string> m_takenNames;
    // The lowest number used for any word. If "rd_readdata" and "rd_readdata_2" are taken, it is
    // 3, and even a free "rd_read" becomes "rd_read_3".
    size_t m_firstNumber = 1;
    // Numbers the properties and runs on from the reads to the writes. With one port of each kind
    // the write is port 1, though its pin names carry no number.
    size_t m_portNumber = 0;
    // How many pins each word has been asked for, to tell the name that the next one should get.
    std::map<std::string, size_t> m_uses;
    bool m_isRenamed = false;
    std::string m_firstName;
    std::string m_lastName;
};

/// None where the ports are too many for one word to describe.
std::optional<std::string> readDuringWritePolicy(const MemoryGroup& group) {
    // Without writes there is nothing to collide with, however many reads there are.
    if (group.getWritePorts().empty())
        return "DONT_CARE";
    if (group.getReadPorts().size() != 1 || group.getWritePorts().size() != 1)
        return std::nullopt;

    const Node_MemPort* read = group.getReadPorts().front().node;
    const Node_MemPort* write = group.getWritePorts().front().node;
    // A read that comes first sees the old word. If neither port is ordered before the other, the
    // result of a collision is left open.
    if (read->isOrderedBefore(write))
        return "READ_FIRST";
    return write->isOrderedBefore(read) ? "WRITE_FIRST" : "DONT_CARE";
}

/// The pins have no lines for enabling or resetting the read registers, or for a second clock. Null without any clock.
const Clock* findSingleClock(const MemoryGroup& group) {
    constexpr const char* hint = "For external memory, only single clock support implemented yet!";
    const Clock* clock = nullptr;
    // A read port without registers contributes no clock, so a memory that has only such reads and
    // no writes ends up with null.
    for (const MemoryGroup::ReadPort& rp : group.getReadPorts())
        for (const Node_Register* r : rp.dedicatedReadLatencyRegisters) {
            TSVL_CHECK(r->getNonSignalDriver(Node_Register::ENABLE).node == nullptr);
            TSVL_CHECK(r->getNonSignalDriver(Node_Register::RESET_VALUE).node == nullptr);
            // The first clock found becomes the one that all later ones must equal, as the same
            // Clock object.
            clock = clock ? clock : r->getClocks()[0];
            TSVL_CHECK(clock == r->getClocks()[0], hint);
        }
    for (const MemoryGroup::WritePort& wp : group.getWritePorts()) {
        clock = clock ? clock : wp.node->getClocks()[0];
        TSVL_CHECK(clock == wp.node->getClocks()[0], hint);
    }
    return clock;
}

} // namespace

// Blames the prefix setting if there is one, otherwise the memory's name, otherwise the lack of
// both. It reads m_memory, so it has to run before replaceWithIOPins lets go of the memory.
void MemoryGroup::warnOfRenamedPins(const std::string& firstName, const std::string& lastName) const {
    // The setting that named the memory belongs to the group in which the memory was written.
    const utils::YamlConfigTree prefix = m_nodeGroup->getParent()->config("prefix");
    const std::string& name = m_memory->getName();
    std::string source = "a memory without a prefix";
    if (prefix.isDefined())
        source = "its prefix \"" + name + "\" (" + prefix.where() + ")";
    else if (!name.empty())
        source = "its name \"" + name + "\"";
    std::cout << "Warning: The external " << describeMemory() << " does not get the pin names that " << source
              << " asks for, as other pins have them or differ from them only in case. Its pins are " << firstName
              << " to " << lastName << ".\n";
}

// Expects the lowering steps to have run, since it judges the memory by the registers and order
// links they leave. All checks on the memory as a whole come before the first pin is created. A
// defined power-on state is refused, as the simulated content starts out undefined and would lose
// it.
void MemoryGroup::replaceWithIOPins(Circuit& circuit) {
    NodeGroup* settings = m_nodeGroup->getParent();
    if (m_memory->hasDefinedPowerOnState())
        utils::throwInternalError(__FILE__, __LINE__, "!sim::anyDefined(m_memory->getPowerOnState())",
                                  settings->config("type").placePrefix() +
                                      "No power on state for external memory possible! The " + describeMemory() +
                                      " needs one.");
    getHelperGroup();
    settings->config(Node_Memory::KIND_SETTING).warnNoEffect("the " + describeMemory() + " is EXTERNAL");

    utils::PropertyTree& properties = m_nodeGroup->getProperties();
    properties["numPorts"] = m_readPorts.size() + m_writePorts.size();
    const std::optional<std::string> policy = readDuringWritePolicy(*this);
    if (policy)
        properties["crossPortReadDuringWrite"] = *policy;

    ExternalMemoryModel model;
    model.size = m_memory->getSize();
    model.clock = findSingleClock(*this);
    // False as well if there is no policy, so a memory with writes and more than one port of
    // either kind does not get past the checks below.
    const bool isDontCare = policy == "DONT_CARE";
    // Without latency registers no hazard logic frees the reads from the order of the writes.
    const utils::YamlConfigTree readLatency = settings->config("readLatency");
    // At latency 0 a remaining order follows from the settings, so the message points at
    // readLatency or, where that is not set, at type. From latency 1 on, the order should be gone
    // by now, and the check after this one catches it as a broken assumption.
    TSVL_DESIGN_CHECK(isDontCare || m_memory->getRequiredReadLatency() > 0,
                      (readLatency.isDefined() ? readLatency : settings->config("type")).placePrefix() +
                          "An EXTERNAL memory needs a \"readLatency\" of 1 or more, and the " + describeMemory() +
                          " has 0 (it may lack a readLatency setting, which has no default for external memory). "
                          "Its reads and writes would stay ordered, but the simulation model for external memory "
                          "only supports DONT_CARE as the cross port read during write policy.");
    TSVL_CHECK(isDontCare,
               "The simulation model for external memory only supports DONT_CARE as the cross port read "
               "during write policy. However, the memory ended up in a different configuration! It is the external " +
                   describeMemory() + ".");
    // The simulation process waits for this clock in every cycle and could not advance without it.
    TSVL_DESIGN_CHECK(model.clock != nullptr,
                      "The external " + describeMemory() + " has no clock: it needs a write port or a read latency.");

    PinInterface pins(circuit, m_nodeGroup, prefixedName(""));
    // Reads before writes, as this order decides the port numbers in the properties.
    for (const ReadPort& rp : m_readPorts)
        model.convertedReadPorts.push_back(pins.convert(rp));
    for (const WritePort& wp : m_writePorts)
        model.convertedWritePorts.push_back(pins.convert(wp));
    if (pins.isRenamed())
        warnOfRenamedPins(pins.firstName(), pins.lastName());
    // The model is moved from here, so nothing below may use it.
    circuit.addSimulationProcess(std::move(model));

    // The group keeps its properties but gives up its ports and its memory. Whatever needs them,
    // such as the warning above, has to come earlier.
    m_readPorts.clear();
    m_writePorts.clear();
    m_memory.reset();
}

} // namespace tsvl::hlim
