/*
 * Fills a memory with its initial content while the design is in reset, by borrowing one of its
 * write ports. buildResetInitialization() decides whether this is needed and picks the port; the
 * words then come from the memory's initialization network or, without one, from a ROM holding its
 * power-on state. In both cases a counter that runs only during reset supplies the addresses, and
 * buildResetWritePort() switches the port between normal operation and initialization. The reset
 * is lengthened so that the counter can reach each word.
 */
#include "tsvl/hlim/Clock.h"
#include "tsvl/hlim/Subnet.h"
#include "tsvl/hlim/coreNodes/Node_ClkRst2Signal.h"
#include "tsvl/hlim/supportNodes/Node_Memory.h"
#include "tsvl/postprocessing/MemoryGroup.h"
#include "tsvl/postprocessing/NodeBuilder.h"
#include "tsvl/postprocessing/memory/MemoryDetection.h"
#include "tsvl/postprocessing/memory/PortWiring.h"

#include <array>

namespace tsvl::hlim {

namespace {

using Active = RegisterAttributes::Active;
using ResetType = RegisterAttributes::ResetType;

size_t countWords(const Node_Memory* memory, size_t wordWidth) {
    if (memory->getSize() % wordWidth != 0)
        utils::throwInternalError(__FILE__, __LINE__, "m_memory->getPowerOnState().size() % wordWidth == 0");
    return memory->getSize() / wordWidth;
}

/// A clock whose registers run only while `clock` is in reset, which it makes last for `cycles` full cycles.
Clock* createResetInitClock(Circuit& circuit, Clock* clock, size_t cycles) {
    Clock* initClock = circuit.createDerivedClock(clock);
    RegisterAttributes& attributes = initClock->getRegAttribs();
    // The inverted reset holds these registers while the design runs and releases them while it is
    // in reset. At power-on they may not have seen their own reset yet, so they depend on being
    // initialized.
    attributes.initializeRegs = true;
    attributes.resetActive = attributes.resetActive == Active::HIGH ? Active::LOW : Active::HIGH;
    initClock->setMinResetCycles(attributes.resetType == ResetType::ASYNCHRONOUS ? cycles + 1 : cycles);
    return initClock;
}

/// A reset may last longer than it must, so this starts over rather than run past the last word.
NodePort buildResetAddrCounter(const NodeBuilder& build, size_t numWords, Clock* initClock) {
    return build.counter(numWords, initClock, "reset_addr_counter");
}

// Yields 1 during reset for either polarity, so that the callers need not care which one the clock
// uses.
NodePort buildInReset(const NodeBuilder& build, Clock* clock) {
    auto* resetLine = build.create<Node_ClkRst2Signal>();
    resetLine->setClock(clock);
    if (clock->getRegAttribs().resetActive == Active::HIGH)
        return {resetLine, 0};
    return build.logicNot({resetLine, 0}, "The clock domain uses a low-active reset so we need to negate it.");
}

/// Makes the port write `data` to `address` during reset, and keeps the memory's other ports from overwriting that.
void buildResetWritePort(const NodeBuilder& build, NodePort address, NodePort data, Node_MemPort* port) {
    const NodePort inReset = buildInReset(build, port->getClocks()[0]);

    // The current address is read as an argument before the input is reconnected, so the
    // multiplexer keeps the port's former driver for normal operation. The data below works the
    // same way.
    port->connectInput(Node_MemPort::Inputs::address,
                       build.select(inReset, addressOf(port), address,
                                    "For reset, mux address between actual address (non-reset case) and "
                                    "initializaiton counter (reset case)."));
    port->connectWrData(build.select(inReset, writeDataOf(port), data,
                                     "For reset, mux data between actual write data (non-reset case) and the "
                                     "initialization data (reset case)."));
    // A port without an enable writes in every cycle, including those in reset, and needs no
    // change.
    if (const NodePort enable = writeEnableOf(port); enable.node)
        setWriteEnable(port, build.logicOr(enable, inReset, "During reset, enable write to initialize the memory."));

    // Another port could otherwise write a stray value over a word that the counter has already
    // passed.
    for (Node_MemPort* other : port->getMemory()->getPorts())
        if (other != port && other->isWritePort())
            setWriteEnable(other, build.logicAnd(writeEnableOf(other), build.logicNot(inReset)));
}

} // namespace

void MemoryGroup::buildResetInitialization(Circuit& circuit) {
    const bool hasNetwork = m_memory->getNonSignalDriver(Node_Memory::Inputs::INITIALIZATION_DATA).node != nullptr;
    // A ROM keeps its content without being written. For other memories this stays true after
    // initialization logic has been built, so m_isInitializedDuringReset is what stops a second
    // call from adding it again.
    const bool hasContent = m_memory->hasDefinedPowerOnState() && !m_memory->isROM();
    if (m_isInitializedDuringReset || (!hasNetwork && !hasContent))
        return;

    TSVL_DESIGN_CHECK(!m_writePorts.empty(),
                      "The " + describeMemory() + " has an initialization network, but no write port to feed it to.");
    getHelperGroup();
    Node_MemPort* resetWritePort = pickResetWritePort();

    const RegisterAttributes& attributes = resetWritePort->getClocks()[0]->getRegAttribs();
    // Without a reset there is no phase in which to write the words, so defined content has to
    // come from the clock's memory initialization instead.
    if (attributes.resetType == ResetType::NONE) {
        TSVL_DESIGN_CHECK(attributes.initializeMemory || !hasContent,
                          "The " + describeMemory() +
                              " needs its initial content, but its clock has no reset and does not initialize "
                              "memories.");
    } else {
        // The network takes precedence if the memory also has a defined power-on state.
        if (hasNetwork)
            buildResetFromInitNetwork(circuit, resetWritePort);
        else
            buildResetFromPowerOnState(circuit, resetWritePort);
        m_isInitializedDuringReset = true;
    }
    // Has to come last, since buildResetFromInitNetwork() still looks up the network's output
    // through this input.
    m_memory->disconnectInput(Node_Memory::Inputs::INITIALIZATION_DATA);
}

// A width of 0 means there is no network to match, so the first write port will do. The caller has
// made sure that there is one.
Node_MemPort* MemoryGroup::pickResetWritePort() const {
    const size_t width = m_memory->getInitializationDataWidth();
    for (const WritePort& wp : m_writePorts)
        if (width == 0 || wp.node->getBitWidth() == width)
            return wp.node;
    TSVL_FAIL("No write port matches the size of the initialization width!");
}

void MemoryGroup::buildResetFromInitNetwork(Circuit& circuit, Node_MemPort* resetWritePort) {
    const NodeBuilder build = helperBuilder(circuit);
    const NodePort initAddress{m_memory, Node_Memory::Outputs::INITIALIZATION_ADDR};
    const NodePort initInput{m_memory, Node_Memory::Inputs::INITIALIZATION_DATA};
    // Gathers the logic between the address output and the data input while the two still delimit
    // it. Once the consumers of the address have moved to the counter, this cone can no longer be
    // found.
    for (BaseNode* node : Subnet::drivingConeOfInputs(std::array{initAddress}, std::array{initInput}))
        node->moveToGroup(build.getGroup());

    const size_t wordWidth = resetWritePort->getBitWidth();
    const size_t numWords = countWords(m_memory, wordWidth);
    // Address and data reach the write port in the same cycle, so one cycle per word is enough: 4
    // words are written in cycles 0 to 3.
    Clock* initClock = createResetInitClock(circuit, resetWritePort->getClocks()[0], numWords);
    const NodePort address = buildResetAddrCounter(build, numWords, initClock);
    m_memory->moveConsumers(initAddress.port, address);

    // Only now: the network may be a bare wire from the address.
    const NodePort initData = m_memory->getDriver(initInput.port);
    TSVL_CHECK(wordWidth == getOutputWidth(initData));
    buildResetWritePort(build, address, initData, resetWritePort);
}

// Copies the power-on state into a ROM and plays it back through the write port, one word per
// cycle.
void MemoryGroup::buildResetFromPowerOnState(Circuit& circuit, Node_MemPort* resetWritePort) {
    const NodeBuilder build = helperBuilder(circuit);
    Clock* clock = resetWritePort->getClocks()[0];
    const size_t wordWidth = resetWritePort->getBitWidth();
    const size_t numWords = countWords(m_memory, wordWidth);
    // The registers behind the ROM add one cycle. With 4 words, the counter shows the last address
    // in cycle 3 and the word is written in cycle 4, so the reset must last 5 cycles.
    Clock* initClock = createResetInitClock(circuit, clock, numWords + 1);

    auto* rom = build.create<Node_Memory>();
    rom->setName(prefixedName("reset_value_rom"));
    rom->setNoConflicts();
    rom->setPowerOnState(m_memory->getPowerOnState());

    const NodePort romAddress = buildResetAddrCounter(build, numWords, initClock);
    const NodePort romData{build.createMemoryPort(rom, wordWidth, romAddress, clock), Node_MemPort::Outputs::rdData};
    // Address and data are delayed alike, or each word would land at its neighbour's address. What
    // these registers hold in the first cycle is written as well, but the words that follow
    // overwrite it.
    const NodePort address = build.named(build.delayed(romAddress, initClock), "reset_write_addr");
    const NodePort data = build.named(build.delayed(romData, initClock), "reset_write_data");
    buildResetWritePort(build, address, data, resetWritePort);

    getOrCreateMemoryGroup(circuit, rom);
}

} // namespace tsvl::hlim
