/*
 * Turns a memory node with its ports and read registers into a VHDL entity around one array
 * signal. `buildFrom` collects the live ports and the word geometry, `extractSignals` registers
 * the signals, clocks and resets they use, and `allocateNames` names a signal for each register
 * stage; the write methods only read that state. Reads without registers share a combinational
 * process, while writes and registered reads are grouped by clock edge. Names must be allocated
 * before any text is written, because the writers index `stageNames`.
 */
#include "tsvl/export/vhdl/GenericMemoryEntity.h"

#include "tsvl/export/vhdl/AST.h"
#include "tsvl/export/vhdl/AttributeWriter.h"
#include "tsvl/export/vhdl/ExpressionFormatter.h"
#include "tsvl/export/vhdl/Literals.h"
#include "tsvl/hlim/coreNodes/Node_Register.h"
#include "tsvl/hlim/supportNodes/Node_MemPort.h"
#include "tsvl/hlim/supportNodes/Node_Memory.h"
#include "tsvl/state/BitVectorState.h"

#include <bit>

namespace tsvl::vhdl {
namespace {

using namespace hlim;
using Inputs = Node_MemPort::Inputs;
using ResetType = RegisterConfig::ResetType;

/// The configuration of `node` with all left out that does not decide at which edges it acts.
RegisterConfig edgeOf(const BaseNode* node) {
    // Serves as the key that sorts ports into processes: registers that share an edge but differ
    // in their reset get the same key.
    RegisterConfig edge = RegisterConfig::withoutReset(node->getClocks()[0]);
    edge.resetType = ResetType::NONE;
    return edge;
}

} // namespace

void GenericMemoryEntity::buildFrom(const NodeGroup* nodeGroup) {
    const MemoryGroup* memoryGroup = MemoryGroup::of(nodeGroup);
    TSVL_CHECK(memoryGroup != nullptr && memoryGroup->getMemory() != nullptr);
    m_memory = memoryGroup->getMemory();
    m_ast.assignNodeToGrouping(m_memory, this);
    // Widths come from the whole group, so even a port that is then dropped as dead must match the
    // others.
    determineGeometry(*memoryGroup);
    for (const MemoryGroup::WritePort& port : memoryGroup->getWritePorts())
        addWritePort(port.node);
    for (const MemoryGroup::ReadPort& port : memoryGroup->getReadPorts())
        addReadPort(port);
}

void GenericMemoryEntity::extractSignals() {
    for (const Node_MemPort* port : m_writePorts) {
        // `wrEnable` is not listed, because `addWritePort` has established that it has the same
        // source as `enable`.
        for (const size_t input : {Inputs::address, Inputs::enable, Inputs::wrData})
            addInputIfExternal(port->getDriver(input));
        m_clocks.insert(edgeOf(port).clock);
    }
    for (const ReadPort& port : m_readPorts) {
        for (const size_t input : {Inputs::address, Inputs::enable})
            addInputIfExternal(port.node->getDriver(input));
        addOutputOrLocalSignal(port.dataOutput);
        for (const Node_Register* reg : port.registers) {
            addInputIfExternal(reg->getDriver(Node_Register::ENABLE));
            const RegisterConfig config = RegisterConfig::of(*reg);
            m_clocks.insert(config.clock);
            if (config.reset)
                m_resets.insert(config.reset);
        }
    }
    verifySignalUnique();
}

// The base class goes first, as stage names derive from the name of the data output. With three
// registers and an output q, the names asked for are q_outputReg_0 and q_outputReg_1, followed by
// q itself; without registers the list is just q. The last entry is thus the port's output signal
// at any latency.
void GenericMemoryEntity::allocateNames() {
    Entity::allocateNames();
    for (ReadPort& port : m_readPorts) {
        const std::string& dataName = m_namespaceScope.getNodePortName(port.dataOutput).name;
        for (size_t stage = 0; stage + 1 < port.registers.size(); ++stage)
            port.stageNames.push_back(
                m_namespaceScope.allocateAuxiliaryName(dataName + "_outputReg_" + std::to_string(stage)));
        port.stageNames.push_back(dataName);
    }
}

// A dead port is still assigned to this entity, but gets no entry in `m_writePorts` and hence no
// VHDL.
void GenericMemoryEntity::addWritePort(const Node_MemPort* port) {
    m_ast.assignNodeToGrouping(port, this);
    if (!m_ast.getLiveLogic().contains(port))
        return;
    // Sources are compared instead of direct drivers, so that different drivers leading back to
    // one signal pass.
    const NodePort enInput = m_ast.getLiveLogic().getSource(port->getDriver(Inputs::enable));
    const NodePort wrEnInput = m_ast.getLiveLogic().getSource(port->getDriver(Inputs::wrEnable));
    TSVL_CHECK(enInput == wrEnInput, "For now I don't want to mix read and write ports, so wrEn == en always.");
    m_writePorts.push_back(port);
}

// Liveness is judged by the data output. The registers keep the group's order, which must run from
// the memory to the output, since the first is loaded from the array and the last drives the
// output signal.
void GenericMemoryEntity::addReadPort(const MemoryGroup::ReadPort& port) {
    m_ast.assignNodeToGrouping(port.node, this);
    if (!m_ast.getLiveLogic().contains(port.dataOutput.node))
        return;
    ReadPort& readPort = m_readPorts.emplace_back(ReadPort{port.node, {}, port.dataOutput, {}});
    for (const Node_Register* reg : port.dedicatedReadLatencyRegisters) {
        TSVL_CHECK(reg != nullptr);
        m_ast.assignNodeToGrouping(reg, this);
        readPort.registers.push_back(reg);
    }
}

// Exactly one distinct width may remain, so a group without ports fails too. For example, 1024
// bits behind 8-bit ports make 128 words, while 1020 bits are refused because 4 are left over.
void GenericMemoryEntity::determineGeometry(const MemoryGroup& memoryGroup) {
    std::set<size_t> portSizes;
    for (const MemoryGroup::WritePort& port : memoryGroup.getWritePorts())
        portSizes.insert(port.node->getBitWidth());
    for (const MemoryGroup::ReadPort& port : memoryGroup.getReadPorts())
        portSizes.insert(port.node->getBitWidth());
    TSVL_CHECK(portSizes.size() == 1, "Memory with mixed port sizes not yet supported!");

    const size_t memorySize = m_memory->getSize();
    const size_t wordSize = *portSizes.begin();
    TSVL_CHECK(memorySize % wordSize == 0, "Memory size is not a multiple of the word size!");
    m_wordWidth = wordSize;
    m_numWords = memorySize / wordSize;
}

// The directives come from the clocks of the live write ports. Without such ports the set is
// empty, and the power-on state alone decides. A false directive suppresses even defined content.
bool GenericMemoryEntity::hasInitialContent() const {
    std::set<bool> directives;
    for (const Node_MemPort* port : m_writePorts)
        directives.insert(port->getClocks()[0]->getRegAttribs().initializeMemory);
    TSVL_CHECK(directives.size() <= 1, "Memory has conflicting memory initialization directives from register "
                                       "attributes from different clocks!");
    return !directives.contains(false) && m_memory->hasDefinedPowerOnState();
}

void GenericMemoryEntity::writeDeclarations(std::ostream& stream, AttributeWriter& attributes) const {
    Entity::writeDeclarations(stream, attributes);
    indent(stream, 1) << "CONSTANT WORD_WIDTH : integer := " << m_wordWidth << ";\n";
    indent(stream, 1) << "CONSTANT NUM_WORDS : integer := " << m_numWords << ";\n";
    indent(stream, 1) << "SUBTYPE mem_word_type IS UNSIGNED(WORD_WIDTH-1 downto 0);\n";
    indent(stream, 1) << "TYPE mem_type IS array(NUM_WORDS-1 downto 0) of mem_word_type;\n";
    indent(stream, 1) << "SIGNAL memory : mem_type";
    if (hasInitialContent())
        writeInitialContent(stream);
    stream << ";\n";

    ResolvedAttributes memoryAttributes;
    m_ast.getSynthesisTool().resolveMemoryAttributes(m_memory->getAttribs(), memoryAttributes);
    attributes.write(memoryAttributes, "memory", false);

    // The last stage is left out, since it is the data output itself, which `extractSignals` has
    // registered. The earlier ones borrow its type and width.
    for (const ReadPort& port : m_readPorts)
        for (size_t stage = 0; stage + 1 < port.registers.size(); ++stage) {
            const VHDLSignalDeclaration& data = m_namespaceScope.getNodePortName(port.dataOutput);
            const NodePort output = outputOf(port.registers[stage]);
            formatting().formatDeclaration(indent(stream, 1) << "SIGNAL ",
                                           {data.dataType, data.width, port.stageNames[stage]});
            stream << formatInitialValue(output, data.dataType) << "; \n";
            attributes.writeFor(output, port.stageNames[stage], false);
        }
}

// With 8-bit words, word 2 is bits 16 to 23 of the state. Words without a single defined bit are
// skipped and fall to the closing `others` choice, which also makes the comma after each written
// word valid.
void GenericMemoryEntity::writeInitialContent(std::ostream& stream) const {
    const sim::BitVectorState& content = m_memory->getPowerOnState();
    stream << " := (\n";
    for (size_t word = 0; word < m_numWords; ++word)
        if (sim::anyDefined(content, word * m_wordWidth, m_wordWidth))
            indent(stream, 2) << word << " => \"" << content.extract(word * m_wordWidth, m_wordWidth) << "\",\n";
    indent(stream, 2) << "others => (others => 'X'))";
}

// A read port is filed under the edge of its first register; the conditional evaluates `front()`
// only if there is one.
void GenericMemoryEntity::writeStatements(std::ostream& stream, int) const {
    std::vector<const ReadPort*> unclockedPorts;
    std::map<RegisterConfig, ClockedPorts> portsByEdge;
    for (const Node_MemPort* port : m_writePorts)
        portsByEdge[edgeOf(port)].writePorts.push_back(port);
    for (const ReadPort& port : m_readPorts)
        (port.registers.empty() ? unclockedPorts : portsByEdge[edgeOf(port.registers.front())].readPorts)
            .push_back(&port);

    if (!unclockedPorts.empty())
        writeUnclockedProcess(stream, unclockedPorts);
    for (const auto& [edge, ports] : portsByEdge)
        writeClockedProcess(stream, edge, ports);
}

// These ports have no registers, so `back()` is their only stage name, the data output. The enable
// has no effect on the value read and is merely noted in the generated text.
void GenericMemoryEntity::writeUnclockedProcess(std::ostream& stream, const std::vector<const ReadPort*>& ports) const {
    indent(stream, 1) << "PROCESS(all)\n";
    indent(stream, 1) << "BEGIN\n";
    for (const ReadPort* port : ports) {
        if (const NodePort enable = port->node->getDriver(Inputs::enable); enable.node)
            indent(stream, 2) << "-- Ignoring read enable signal " << m_namespaceScope.getNodePortName(enable).name
                              << " for asynchronous internal memory.\n";
        indent(stream, 2) << port->stageNames.back() << " <= " << formatRead(*port) << ";\n";
    }
    indent(stream, 1) << "END PROCESS;\n\n";
}

// In a VHDL process the last assignment to a signal wins, so the asynchronous resets follow the
// edge's IF block to override what it loads. They must also be in the sensitivity list, or the
// process would not wake when a reset changes between edges.
void GenericMemoryEntity::writeClockedProcess(std::ostream& stream, const RegisterConfig& edge,
                                              const ClockedPorts& ports) const {
    Clocks asynchronousResets;
    for (const ReadPort* port : ports.readPorts)
        for (const Node_Register* reg : port->registers)
            if (const RegisterConfig config = RegisterConfig::of(*reg); config.hasReset(ResetType::ASYNCHRONOUS))
                asynchronousResets.insert(config.reset);

    indent(stream, 1) << "PROCESS(" << m_namespaceScope.getClockName(edge.clock).name;
    for (const Clock* reset : asynchronousResets)
        stream << ", " << m_namespaceScope.getResetName(reset).name;
    stream << ")\n";
    indent(stream, 1) << "BEGIN\n";
    indent(stream, 2) << "IF (" << edge.edgeCondition(m_namespaceScope) << ") THEN\n";
    // Putting writes first does not forward new data to the reads: the array is a signal, which
    // changes only after the process suspends. If two ports write one word at the same edge, the
    // later in `m_writePorts` wins.
    for (const Node_MemPort* port : ports.writePorts)
        writeWrite(stream, *port);
    for (const ReadPort* port : ports.readPorts)
        writeRegisteredRead(stream, *port);
    indent(stream, 2) << "END IF;\n";
    for (const ReadPort* port : ports.readPorts)
        for (size_t stage = 0; stage < port->registers.size(); ++stage)
            writeStageReset(stream, 2, *port, stage, ResetType::ASYNCHRONOUS);
    indent(stream, 1) << "END PROCESS;\n\n";
}

void GenericMemoryEntity::writeWrite(std::ostream& stream, const Node_MemPort& port) const {
    ExpressionFormatter expressions(*this);
    const VHDLSignalDeclaration word{VHDLDataType::UNSIGNED, m_wordWidth, formatWord(port)};
    writeGuarded(stream, 3, formatting(), expressions.formatEnable(port.getDriver(Inputs::enable)),
                 word.name + " <= " + expressions.formatValue(port.getDriver(Inputs::wrData), word, 3));
}

// Each stage after the first loads its predecessor's value from before the edge, so two registers
// give two edges of latency. The synchronous reset follows the guarded load and stands outside its
// guard, so it acts even while the enable is off.
void GenericMemoryEntity::writeRegisteredRead(std::ostream& stream, const ReadPort& port) const {
    for (size_t stage = 0; stage < port.registers.size(); ++stage) {
        const NodePort enable = port.registers[stage]->getDriver(Node_Register::ENABLE);
        writeGuarded(stream, 3, formatting(), ExpressionFormatter(*this).formatEnable(enable),
                     port.stageNames[stage] + " <= " + (stage == 0 ? formatRead(port) : port.stageNames[stage - 1]));
        writeStageReset(stream, 3, port, stage, ResetType::SYNCHRONOUS);
    }
}

void GenericMemoryEntity::writeStageReset(std::ostream& stream, int depth, const ReadPort& port, size_t stage,
                                          ResetType type) const {
    // A register with a reset of this type must have a reset value, as the result of
    // `findResetValue` is dereferenced.
    const Node_Register& reg = *port.registers[stage];
    const RegisterConfig config = RegisterConfig::of(reg);
    if (config.hasReset(type))
        writeGuarded(stream, depth, formatting(), config.resetCondition(m_namespaceScope),
                     port.stageNames[stage] +
                         " <= " + formatConstant(*findResetValue(reg), chooseDataTypeFromOutput(port.dataOutput)));
}

// Without address bits there is nothing to convert, and the index is 0. With six words, address 7
// becomes 7 MOD 6 = 1; with eight words the same address is in range and needs no MOD.
std::string GenericMemoryEntity::formatWord(const Node_MemPort& port) const {
    if (port.getAddressWidth() == 0)
        return "memory(0)";
    const std::string index =
        "to_integer(" + ExpressionFormatter(*this).formatNumber(port.getDriver(Inputs::address), 3) + ')';
    // An address beyond the last word would end the simulation; a write there wraps round.
    return "memory(" + index + (std::has_single_bit(m_numWords) ? ")" : " MOD NUM_WORDS)");
}

// Array elements are vectors even at width 1, so an output that is not a vector takes bit 0.
std::string GenericMemoryEntity::formatRead(const ReadPort& port) const {
    return formatWord(*port.node) + (outputIsBVec(port.dataOutput) ? "" : "(0)");
}

} // namespace tsvl::vhdl
