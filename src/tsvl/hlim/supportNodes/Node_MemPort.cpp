/*
 * Wires a memory port to its memory and to its neighbours in the chain, and hands the simulation
 * to MemPortKernel. The structure lives in dependency edges alone: one pair ties port and memory
 * together, and another edge leads from each port to the one ordered after it, so the memory and
 * the preceding ports are found by following drivers. The memory has to be connected before the
 * address, because the expected address width follows from the memory's size. Evaluation and clock
 * edge reach the content through a view of the simulation state.
 */
#include "tsvl/hlim/supportNodes/Node_MemPort.h"

#include "tsvl/hlim/SignalDelay.h"
#include "tsvl/hlim/coreNodes/DelayModel.h"
#include "tsvl/hlim/coreNodes/StateAccess.h"
#include "tsvl/hlim/supportNodes/MemPortKernel.h"
#include "tsvl/hlim/supportNodes/Node_Memory.h"

#include <algorithm>
#include <array>

namespace tsvl::hlim {

namespace {

/// For the hooks, the memory's content is one more block of the state.
class StorageInState final : public MemoryStorage {
public:
    // The offsets list the port's own three blocks first and the referenced ones after them. Index
    // COUNT is therefore the first entry of `getReferencedInternalStateSizes`, which has to remain
    // the memory's content.
    StorageInState(const Node_MemPort& port, sim::BitVectorState& state, const size_t* internalOffsets)
        : m_state(state), m_offset(internalOffsets[Node_MemPort::Internal::COUNT]),
          m_size(port.getMemory()->getSize()) {}

    void read(size_t start, size_t size, sim::BitVectorState& state, size_t offset) const override {
        state.copyRange(offset, m_state, m_offset + start, size);
    }
    void write(size_t start, size_t size, const sim::BitVectorState& state, size_t offset) override {
        m_state.copyRange(m_offset + start, state, offset, size);
    }
    // Only the DEFINED plane is cleared; the value bits stay as they are.
    void invalidate() override { m_state.setRange(sim::DefaultConfig::DEFINED, m_offset, m_size, false); }

private:
    sim::BitVectorState& m_state;
    size_t m_offset;
    size_t m_size;
};

using Inputs = Node_MemPort::Inputs;

constexpr float ROUTING_DELAY_PER_LINE = 0.8f;
constexpr float ACCESS_DELAY = 6.0f;

size_t driverWidth(const Node_MemPort& port, size_t inputPort) {
    const NodePort driver = port.getDriver(inputPort);
    return driver.node ? getOutputWidth(driver) : 0;
}

/// The number of lines that the port leads into its memory.
size_t countInputLines(const Node_MemPort& port) {
    // A port with a 10-bit address, 8-bit data and only wrEnable connected counts 10 + 8 + 1 = 19
    // lines.
    size_t lines = driverWidth(port, Inputs::address) + driverWidth(port, Inputs::wrData);
    for (const size_t input : {Inputs::enable, Inputs::wrEnable})
        lines += port.getDriver(input).node != nullptr;
    return lines;
}

// The write inputs are left out because they take effect at the clock edge, not on the
// combinational path to rdData.
SlowestBit findSlowestReadInput(SignalDelay& sigDelay, const Node_MemPort& port) {
    SlowestBit slowest;
    for (const size_t input : {Inputs::enable, Inputs::address})
        slowest.considerAll(InputDelays(sigDelay, port, input));
    return slowest;
}

} // namespace

Node_MemPort::Node_MemPort(size_t bitWidth) : Node(Inputs::COUNT, Outputs::COUNT) {
    setBitWidth(bitWidth);
    setOutputConnectionType(Outputs::orderBefore, {ConnectionType::DEPENDENCY, 0});
    setOutputConnectionType(Outputs::memoryWriteDependency, {ConnectionType::DEPENDENCY, 0});
    // Memory and port drive each other. Marking this edge as latched tells that the write arrives
    // at the clock edge; otherwise the two would form a combinational loop.
    setOutputType(Outputs::memoryWriteDependency, LATCHED);
    resizeClocks(1);
}

void Node_MemPort::setBitWidth(size_t bitWidth) {
    TSVL_DESIGN_CHECK(bitWidth > 0, "The words of a memory can not be 0 bits wide.");
    // A reader may already rely on the old width of rdData, and a connected address was checked
    // against the old number of words. Neither would be checked again.
    TSVL_CHECK(getDirectlyDriven((size_t)Outputs::rdData).empty());
    TSVL_CHECK(getDriver((size_t)Inputs::address).node == nullptr);
    m_bitWidth = bitWidth;
    setOutputConnectionType(Outputs::rdData, {ConnectionType::BITVEC, bitWidth});
}

void Node_MemPort::connectMemory(Node_Memory* memory) {
    // The last port is looked up before this one is attached. Once attached, this port would
    // itself count as one that nothing follows, and could be ordered after itself.
    if (!memory->hasNoConflicts())
        if (Node_MemPort* last = memory->getLastPort())
            orderAfter(last);
    connectInput(Inputs::memoryReadDependency, {memory, Node_Memory::Outputs::READ_DEPENDENCY});
    memory->connectInput(memory->createWriteDependencyInputPort(), {this, Outputs::memoryWriteDependency});
}

// Cuts the two edges to the memory; the order links to other ports stay as they are.
void Node_MemPort::disconnectMemory() {
    Node_Memory* memory = getMemory();
    TSVL_CHECK(getDirectlyDriven((size_t)Outputs::memoryWriteDependency).size() == 1);
    // The input's index is taken from the edge and not remembered, since destroying another port's
    // input may have moved this one to a lower index. It is copied before the edges change.
    const NodePort np = getDirectlyDriven(Outputs::memoryWriteDependency).front();
    TSVL_CHECK(np.node == memory);

    disconnectInput(Inputs::memoryReadDependency);
    memory->destroyWriteDependencyInputPort(np.port);
}

Node_Memory* Node_MemPort::getMemory() const {
    return nodeCast<Node_Memory>(getDriver(Inputs::memoryReadDependency).node);
}

void Node_MemPort::connectWrEnable(NodePort output) {
    connectWriteInput(Inputs::wrEnable, output);
}

void Node_MemPort::connectWrData(NodePort output) {
    connectWriteInput(Inputs::wrData, output);
}

void Node_MemPort::connectWriteInput(size_t inputPort, NodePort output) {
    // An empty driver skips the check, so write inputs can be disconnected in any state.
    if (output.node)
        TSVL_CHECK(!isReadPort(), "For now I don't want to mix read and write ports");
    connectInput(inputPort, output);
}

void Node_MemPort::connectAddress(NodePort output) {
    if (output.node)
        TSVL_CHECK(getExpectedAddressBits() == getOutputWidth(output), "Address bus has wrong number of bits!");
    connectInput(Inputs::address, output);
}

// A partial last word counts as a word: 1020 bits in 8-bit words make 128 words, which need 7
// address bits.
size_t Node_MemPort::getExpectedAddressBits() const {
    TSVL_CHECK(getMemory() != nullptr);
    return utils::Log2C(utils::divideRoundingUp(getMemory()->getSize(), m_bitWidth));
}

size_t Node_MemPort::getAddressWidth() const {
    return driverWidth(*this, Inputs::address);
}

void Node_MemPort::orderAfter(Node_MemPort* port) {
    connectInput(Inputs::orderAfter, port ? NodePort{port, Outputs::orderBefore} : NodePort{});
}

Node_MemPort* Node_MemPort::getPrecedingPort() const {
    return nodeCast<Node_MemPort>(getDriver(Inputs::orderAfter).node);
}

// The walk starts at the predecessor, so a port is not ordered after itself. The chain must be
// free of cycles, or the walk might not end.
bool Node_MemPort::isOrderedAfter(const Node_MemPort* other) const {
    for (const Node_MemPort* port = getPrecedingPort(); port; port = port->getPrecedingPort())
        if (port == other)
            return true;
    return false;
}

std::vector<Node_MemPort*> Node_MemPort::getPrecedingWritePorts() const {
    std::vector<Node_MemPort*> writePorts;
    // Read ports are skipped, but the walk continues through them to the writers further ahead.
    for (Node_MemPort* port = getPrecedingPort(); port; port = port->getPrecedingPort())
        if (port->isWritePort())
            writePorts.push_back(port);
    return writePorts;
}

void Node_MemPort::assertValidity() const {
    TSVL_CHECK(getMemory() != nullptr, "A memory port must be attached to a memory.");
    checkInputWidth(*this, Inputs::enable, 1);
    checkInputWidth(*this, Inputs::wrEnable, 1);
    checkInputWidth(*this, Inputs::wrData, m_bitWidth);
    // The latch takes its width from the direct driver, even from a signal that nothing drives.
    TSVL_CHECK(!isWritePort() || driverWidth(*this, Inputs::wrData) >= m_bitWidth);
}

std::string Node_MemPort::getInputName(size_t inputPort) const {
    // The entries follow the order of the Inputs enum, so a new input needs its name at the same
    // position.
    constexpr std::array names{"enable", "wrEnable", "addr", "wrData", "orderAfter", "memoryReadDependency"};
    return inputPort < names.size() ? names[inputPort] : "unknown";
}

std::string Node_MemPort::getOutputName(size_t outputPort) const {
    constexpr std::array names{"rdData", "orderBefore", "memoryWriteDependency"};
    return outputPort < names.size() ? names[outputPort] : "unknown";
}

std::vector<size_t> Node_MemPort::getInternalStateSizes() const {
    // Three empty blocks instead of none keep the referenced blocks at the same offset indices for
    // read and write ports.
    if (!isWritePort())
        return {0, 0, 0};
    // In the order of the Internal enum: 8-bit data with a 7-bit address gives {8, 7, 1}.
    return {driverWidth(*this, Inputs::wrData), getAddressWidth(), 1};
}

std::vector<std::pair<BaseNode*, size_t>> Node_MemPort::getReferencedInternalStateSizes() const {
    std::vector<std::pair<BaseNode*, size_t>> blocks{{getMemory(), 0}};
    for (Node_MemPort* port : getPrecedingWritePorts())
        for (const size_t block : {Internal::address, Internal::wrData, Internal::writePending})
            blocks.emplace_back(port, block);
    return blocks;
}

void Node_MemPort::simulatePowerOn(sim::SimulatorCallbacks&, sim::BitVectorState& state, const size_t* internalOffsets,
                                   const size_t*, ResetValueSource&) const {
    MemPortKernel(*this, internalOffsets).powerOn(state);
}

void Node_MemPort::simulateEvaluate(sim::SimulatorCallbacks&, sim::BitVectorState& state, const size_t* internalOffsets,
                                    const size_t* inputOffsets, const size_t* outputOffsets) const {
    const StorageInState content(*this, state, internalOffsets);
    MemPortKernel(*this, internalOffsets, inputOffsets, outputOffsets).evaluate(state, content);
}

void Node_MemPort::simulateAdvance(sim::SimulatorCallbacks&, sim::BitVectorState& state, const size_t* internalOffsets,
                                   const size_t*, size_t, ResetValueSource&) const {
    // No input offsets are passed on here, so the write has to come from blocks of the state that
    // were filled before the edge.
    StorageInState content(*this, state, internalOffsets);
    MemPortKernel(*this, internalOffsets).advance(state, content);
}

void Node_MemPort::estimateSignalDelay(SignalDelay& sigDelay) {
    size_t lines = 0;
    // The lines of all the memory's ports are added up, so each further port slows every read.
    // With 19 lines in total, rdData comes 19 * 0.8 + 6 = 21.2 after the slowest read input.
    if (const Node_Memory* memory = getMemory())
        for (const Node_MemPort* port : memory->getPorts())
            lines += countInputLines(*port);

    TSVL_CHECK(sigDelay.contains({.node = this, .port = (size_t)Outputs::rdData}));
    const float slowestInput = findSlowestReadInput(sigDelay, *this).delay;
    std::ranges::fill(sigDelay.getDelay({this, Outputs::rdData}),
                      slowestInput + ROUTING_DELAY_PER_LINE * float(lines) + ACCESS_DELAY);
}

// The output bit does not matter, as all bits of rdData get the same delay. Using the same search
// as the estimate keeps the two consistent.
CriticalInput Node_MemPort::estimateSignalDelayCriticalInput(SignalDelay& sigDelay, size_t, size_t) const {
    return findSlowestReadInput(sigDelay, *this).input;
}

} // namespace tsvl::hlim
