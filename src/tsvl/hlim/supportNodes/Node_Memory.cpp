/*
 * Keeps a memory's size and power-on content, and answers questions about its ports from the
 * graph. The content is allocated late and shared: a null pointer stands for undefined bits,
 * clones point to the same state, and an edit copies it first if another holder exists. Ports are
 * not stored but found as consumers of READ_DEPENDENCY, so widths, depth and the end of the chain
 * follow the current connections. In simulation the node only loads the content at power-on; reads
 * and writes are the ports' work.
 */
#include "tsvl/hlim/supportNodes/Node_Memory.h"

#include "tsvl/hlim/NodeGroup.h"
#include "tsvl/hlim/supportNodes/Node_MemPort.h"
#include "tsvl/state/BitVectorState.h"
#include "tsvl/utils/Text.h"

#include <algorithm>

namespace tsvl::hlim {

namespace {

/// The settings read here, so that a run that stops early does not take them for misspelt ones. The kind is read by
/// the layers that choose it, each of which has a memory node.
const NodeGroup::SettingNames SETTINGS{"prefix", Node_Memory::KIND_SETTING};
const NodeGroup::SettingNames ATTRIBUTES{"attributes", Attributes::configKeys()};

} // namespace

using enum sim::DefaultConfig::Plane;

// Starts with the initialization input alone; the write dependency inputs follow from index 1 as
// ports are attached.
Node_Memory::Node_Memory() : Node(1, Outputs::COUNT) {
    setOutputConnectionType(Outputs::INITIALIZATION_ADDR, {ConnectionType::BITVEC, 0});
    setOutputConnectionType(Outputs::READ_DEPENDENCY, {ConnectionType::DEPENDENCY, 1});
}

// An allocated state decides the size, because `editPowerOnState` lets callers resize it. The
// stored number counts only while there is no state.
size_t Node_Memory::getSize() const {
    return m_powerOnState ? m_powerOnState->size() : m_undefinedSize;
}

void Node_Memory::setPowerOnState(sim::BitVectorState powerOnState) {
    // This has to come first: it refuses when an initialization network is attached, and it drops
    // the current state, which would otherwise be the new one.
    setUndefinedPowerOnState(powerOnState.size());
    m_powerOnState = std::make_shared<sim::BitVectorState>(std::move(powerOnState));
}

void Node_Memory::setUndefinedPowerOnState(size_t size) {
    // Runs before the members change, so a refusal leaves the memory as it was.
    sizeInitializationAddress(size, m_initializationDataWidth);
    m_powerOnState.reset();
    m_undefinedSize = size;
}

void Node_Memory::assignPowerOnState(const sim::BitVectorState& powerOnState) {
    if (powerOnState.size() > getSize())
        utils::throwDesignError(__FILE__, __LINE__, "powerOnState.size() <= m_powerOnState.size()",
                                "Power-on state does not fit into memory!");
    // Padding a new copy leaves clones that share the old state untouched. For a 128-bit memory, a
    // 96-bit state gets 32 undefined bits at its end.
    auto padded = std::make_shared<sim::BitVectorState>(powerOnState);
    padded->resize(getSize());
    m_powerOnState = std::move(padded);
}

bool Node_Memory::hasDefinedPowerOnState() const {
    return m_powerOnState && sim::anyDefined(*m_powerOnState);
}

const sim::BitVectorState& Node_Memory::getPowerOnState() const {
    // Allocating does not change what the memory holds, only how it is stored, so a const method
    // may do it on the mutable member.
    if (!m_powerOnState)
        m_powerOnState = std::make_shared<sim::BitVectorState>(m_undefinedSize);
    return *m_powerOnState;
}

sim::BitVectorState& Node_Memory::editPowerOnState() {
    const sim::BitVectorState& current = getPowerOnState();
    // A count above 1 means that another memory shares the state. The copy is complete before the
    // assignment releases the shared one, so `current` stays valid while it is read.
    if (m_powerOnState.use_count() > 1)
        m_powerOnState = std::make_shared<sim::BitVectorState>(current);
    return *m_powerOnState;
}

void Node_Memory::setInitializationNetworkDataWidth(size_t width) {
    sizeInitializationAddress(getSize(), width);
    m_initializationDataWidth = width;
}

void Node_Memory::sizeInitializationAddress(size_t size, size_t dataWidth) {
    constexpr std::string_view attached =
        "Can't change memory initialization width when initialization network is already attached!";
    TSVL_CHECK(getDirectlyDriven((size_t)Outputs::INITIALIZATION_ADDR).empty(), attached);
    TSVL_CHECK(getDriver((size_t)Inputs::INITIALIZATION_DATA).node == nullptr, attached);

    // The zero cases avoid a division by 0 and give an address of 0 bits. A memory of 1024 bits
    // with 16-bit words has 64 words and gets 6 bits.
    const size_t addressWidth = size == 0 || dataWidth == 0 ? 0 : utils::Log2C(size / dataWidth);
    setOutputConnectionType(Outputs::INITIALIZATION_ADDR, {ConnectionType::BITVEC, addressWidth});
}

void Node_Memory::setType(MemType type, size_t requiredReadLatency) {
    m_type = type;
    // Without a given latency, the earlier one stays in force, here and in the group.
    if (requiredReadLatency == NO_READ_LATENCY)
        return;
    m_requiredReadLatency = requiredReadLatency;
    if (getGroup())
        getGroup()->getProperties()["readLatency"] = requiredReadLatency;
}

// The memory must already be in a group, through which both settings are looked up.
void Node_Memory::loadConfig() {
    if (const utils::YamlConfigTree setting = getGroup()->config("prefix"); setting.isDefined()) {
        std::string prefix = setting.as("");
        // The name reaches port names, file names and the documentation.
        utils::checkConfiguredNameLength(setting.path(), prefix, NodeGroup::configuredNames(), setting.lineNote());
        if (!prefix.empty() && !utils::isVhdlBasicIdentifier(prefix))
            setting.reject("a VHDL basic identifier, which the pin names of the memory of " +
                           getGroup()->getInstancePath() + " begin with");
        setName(std::move(prefix));
    }
    m_attributes.loadConfig(getGroup()->config("attributes"));
}

void Node_Memory::setNoConflicts() {
    // With the flag set, `connectMemory` leaves later ports unordered too.
    m_attributes.noConflicts = true;
    for (Node_MemPort* port : getPorts())
        port->orderAfter(nullptr);
}

size_t Node_Memory::createWriteDependencyInputPort() {
    const size_t inputPort = getNumInputPorts();
    resizeInputs(inputPort + 1);
    return inputPort;
}

void Node_Memory::destroyWriteDependencyInputPort(size_t inputPort) {
    const size_t last = getNumInputPorts() - 1;
    TSVL_CHECK(inputPort >= Inputs::WRITE_DEPENDENCY && inputPort <= last);
    // Filling the gap from the end keeps the inputs contiguous. With inputs 0 to 3, destroying 1
    // moves the driver of 3 to 1 and drops 3. The lower bound above protects the initialization
    // input.
    connectInput(inputPort, getDriver(last));
    resizeInputs(last);
}

std::vector<Node_MemPort*> Node_Memory::getPorts() const {
    std::vector<Node_MemPort*> ports;
    for (const NodePort consumer : getDirectlyDriven(Outputs::READ_DEPENDENCY))
        if (auto* port = nodeCast<Node_MemPort>(consumer.node))
            ports.push_back(port);
    return ports;
}

Node_MemPort* Node_Memory::getLastPort() const {
    for (Node_MemPort* port : getPorts())
        if (port->getDirectlyDriven(Node_MemPort::Outputs::orderBefore).empty())
            return port;
    return nullptr;
}

size_t Node_Memory::getMaxPortWidth() const {
    size_t width = 0;
    for (const Node_MemPort* port : getPorts())
        width = std::max(width, port->getBitWidth());
    return width;
}

size_t Node_Memory::getMinPortWidth() const {
    size_t width = SIZE_MAX;
    for (const Node_MemPort* port : getPorts())
        width = std::min(width, port->getBitWidth());
    return width;
}

size_t Node_Memory::getMaxDepth() const {
    const size_t minWidth = getMinPortWidth();
    // Without ports the divisor is SIZE_MAX, so the check fails for a memory of ordinary size.
    // With ports of 8 and 32 bits, 1024 bits give a depth of 128.
    TSVL_CHECK(getSize() % minWidth == 0);
    return getSize() / minWidth;
}

bool Node_Memory::isROM() const {
    // A memory without ports counts as a ROM too.
    return std::ranges::none_of(getPorts(), &Node_MemPort::isWritePort);
}

std::string Node_Memory::getInputName(size_t inputPort) const {
    return inputPort == Inputs::INITIALIZATION_DATA ? "INITIALIZATION_DATA" : "WRITE_DEPENDENCY";
}

std::string Node_Memory::getOutputName(size_t outputPort) const {
    return outputPort == Outputs::INITIALIZATION_ADDR ? "INITIALIZATION_ADDR" : "READ_DEPENDENCY";
}

std::unique_ptr<BaseNode> Node_Memory::cloneUnconnected() const {
    auto clone = makeClone();
    // Only the pointer is copied, which keeps clones of large memories cheap; `editPowerOnState`
    // separates them when one is changed.
    clone->m_powerOnState = m_powerOnState;
    clone->m_undefinedSize = m_undefinedSize;
    clone->m_type = m_type;
    clone->m_attributes = m_attributes;
    clone->m_initializationDataWidth = m_initializationDataWidth;
    clone->m_requiredReadLatency = m_requiredReadLatency;
    return clone;
}

void Node_Memory::simulatePowerOn(sim::SimulatorCallbacks&, sim::BitVectorState& state, const size_t* internalOffsets,
                                  const size_t* outputOffsets, ResetValueSource&) const {
    if (m_powerOnState)
        state.copyRange(internalOffsets[0], *m_powerOnState, 0, getSize());
    else
        for (const auto plane : {VALUE, DEFINED})
            state.setRange(plane, internalOffsets[0], getSize(), false);
    state.set(DEFINED, outputOffsets[Outputs::READ_DEPENDENCY], false);
}

void Node_Memory::simulateEvaluate(sim::SimulatorCallbacks&, sim::BitVectorState& state, const size_t*, const size_t*,
                                   const size_t* outputOffsets) const {
    // The output exists for the graph's order only and carries no value, so it stays undefined.
    state.set(DEFINED, outputOffsets[Outputs::READ_DEPENDENCY], false);
}

} // namespace tsvl::hlim
