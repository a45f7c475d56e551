/*
 * Translates mapped circuit nodes into operations on 64-bit words of the simulation state. One
 * `Lowering` takes the nodes in turn, picks a translation by the kind of the node and appends its
 * operations; a node that its translation turns down becomes a routine that calls the node's own
 * hook. Registers and memory write ports are split: some operations store what they need in
 * internal state, and others act on it in the phases of the active clock edges. `ProgramData`
 * collects what has to outlive the lowering, and the routines refer back to it.
 */
#include "tsvl/simulation/Lowering.h"

#include "tsvl/hlim/coreNodes/Node_Arithmetic.h"
#include "tsvl/hlim/coreNodes/Node_Compare.h"
#include "tsvl/hlim/coreNodes/Node_Logic.h"
#include "tsvl/hlim/coreNodes/Node_Multiplexer.h"
#include "tsvl/hlim/coreNodes/Node_Register.h"
#include "tsvl/hlim/coreNodes/Node_Rewire.h"
#include "tsvl/hlim/supportNodes/MemPortKernel.h"
#include "tsvl/hlim/supportNodes/Node_MemPort.h"

#include <algorithm>
#include <memory>

namespace tsvl::sim {

using namespace hlim;

namespace {

/// A value in the state, taken apart into words.
struct Words {
    // In bits, and a multiple of 64: the operands below keep only the word number, so a position
    // within a word would be lost. A value of 70 bits at offset 128 becomes word 2 with a full
    // mask and word 3 with the lowest 6 bits.
    size_t offset = 0;
    size_t width = 0;

    Words(size_t offset, size_t width) : offset(offset), width(width) {}
    Words(const Placement& placement) : Words(placement.offset, placement.width) {}

    // A width of 0 gives no words, and so no operations in the loops over words.
    [[nodiscard]] size_t size() const { return utils::divideRoundingUp(width, 64); }
    [[nodiscard]] Operand operator[](size_t index) const {
        return {.word = uint32_t(offset / 64 + index),
                .mask = utils::bitMask(std::min<size_t>(64, width - index * 64))};
    }

    void appendTo(std::vector<Operand>& operands) const {
        for (size_t index = 0; index < size(); ++index)
            operands.push_back((*this)[index]);
    }
    void appendTo(std::vector<uint32_t>& words) const {
        for (size_t index = 0; index < size(); ++index)
            words.push_back((*this)[index].word);
    }
};

// Relies on the opcodes being listed in the same order as the operations of the node, without
// gaps: the operation with value 2 maps to the opcode two places after `first`.
Opcode opcodeAt(Opcode first, size_t nodeOperation) {
    return Opcode(size_t(first) + nodeOperation);
}

/// Pieces of one word that move by the same distance are read together.
void addPiece(std::vector<Operand>& pieces, Operand piece) {
    const auto same = std::ranges::find_if(
        pieces, [&](const Operand& other) { return other.word == piece.word && other.rotation == piece.rotation; });
    if (same == pieces.end())
        pieces.push_back(piece);
    else
        same->mask |= piece.mask;
}

class Lowering {
public:
    // Both constants have to be placed before the first node is lowered, since registers and
    // rewires refer to their offsets. Each fills a whole word, so that a rewire can take up to 64
    // constant bits at once.
    explicit Lowering(ProgramData& data) : m_data(data) {
        m_data.zeros = m_data.mapping.allocateWords(64);
        m_data.ones = m_data.mapping.allocateWords(64);
    }

    // The routines keep references into `mapped`, which must therefore outlive them. A translation
    // that returns false has emitted nothing, so the hook never runs in addition to other
    // operations of the node.
    void lower(const MappedNode& mapped) {
        m_mapped = &mapped;
        if (!lowerDirectly(*mapped.node))
            callHook();
    }

    [[nodiscard]] std::vector<Operation> takeOperations() { return std::move(m_operations); }

private:
    bool lowerDirectly(const BaseNode& node) {
        switch (node.getKind()) {
        case NodeKind::LOGIC: return lowerLogic(static_cast<const Node_Logic&>(node));
        case NodeKind::ARITHMETIC:
            return lowerNumeric(opcodeAt(Opcode::ADD, static_cast<const Node_Arithmetic&>(node).getOp()));
        case NodeKind::COMPARE:
            return lowerNumeric(opcodeAt(Opcode::EQ, static_cast<const Node_Compare&>(node).getOp()));
        case NodeKind::MULTIPLEXER: return lowerMultiplexer(static_cast<const Node_Multiplexer&>(node));
        case NodeKind::REWIRE: lowerRewire(static_cast<const Node_Rewire&>(node)); return true;
        case NodeKind::REGISTER: lowerRegister(static_cast<const Node_Register&>(node)); return true;
        case NodeKind::MEM_PORT: lowerMemPort(static_cast<const Node_MemPort&>(node)); return true;
        case NodeKind::PIN:
            if (node.getNumOutputPorts() != 0)
                copy(LOGIC_PHASE, output(), {m_mapped->internal[0], output().width});
            return true;
        // This has to happen before a port of the memory is lowered, because the port looks up the
        // entry made here. An entry that already exists is kept.
        case NodeKind::MEMORY: m_data.memories.try_emplace(&node, static_cast<const Node_Memory&>(node)); return true;
        case NodeKind::CONSTANT:
        case NodeKind::EXTERNAL: return true;
        // Other kinds go to their hook if they have an output. Without one they are skipped, hook
        // included.
        default: return node.getNumOutputPorts() == 0;
        }
    }

    bool lowerLogic(const Node_Logic& node) {
        // The operations pair up words by index, so inputs of another width than the output are
        // left to the hook.
        if (!inputsMatchOutput(0))
            return false;
        for (size_t word = 0; word < output().size(); ++word)
            emit(LOGIC_PHASE, opcodeAt(Opcode::AND, node.getOp()), output()[word], inputWords(0, word));
        return true;
    }

    /// What an arithmetic or compare node rejects, such as a wide operand, is left to its hook to report.
    bool lowerNumeric(Opcode opcode) {
        const BaseNode& node = *m_mapped->node;
        const bool takesBooleans = opcode == Opcode::EQ || opcode == Opcode::NEQ;
        for (const size_t port : {0, 1})
            if (Words(input(port)).size() != 1)
                return false;
        const auto interpretation = node.getDriverConnType(0).interpretation;
        // Both operands must be interpreted alike. Bit vectors are fine for every opcode, booleans
        // only for EQ and NEQ.
        if (output().size() != 1 || interpretation != node.getDriverConnType(1).interpretation ||
            !(interpretation == ConnectionType::BITVEC || (interpretation == ConnectionType::BOOL && takesBooleans)))
            return false;
        emit(LOGIC_PHASE, opcode, output()[0], inputWords(0, 0));
        return true;
    }

    bool lowerMultiplexer(const Node_Multiplexer& node) {
        const Words selector = input(Node_Multiplexer::SELECTOR_PORT);
        const size_t firstData = Node_Multiplexer::dataPort(0);
        if (selector.size() != 1 || node.getNumDataInputs() == 0 || !inputsMatchOutput(firstData))
            return false;
        // A selector of 1 bit with two data inputs takes the simpler opcode. With 100 bits of data
        // that makes two SELECT operations, each reading the selector and one word of either
        // input.
        const bool isTwoWay = selector.width == 1 && node.getNumDataInputs() == 2;
        for (size_t word = 0; word < output().size(); ++word) {
            std::vector<Operand> operands = inputWords(firstData, word);
            // The selector goes first, followed by the data in the order of the ports.
            operands.insert(operands.begin(), selector[0]);
            emit(LOGIC_PHASE, isTwoWay ? Opcode::SELECT : Opcode::MULTIPLEX, output()[word], std::move(operands));
        }
        return true;
    }

    void lowerRewire(const Node_Rewire& node) {
        // One list of pieces for each word of the output. The ranges fill the output from bit 0
        // upwards without gaps.
        std::vector<std::vector<Operand>> pieces(output().size());
        size_t position = 0;
        for (const OutputRange& range : node.getOp().ranges) {
            addRange(pieces, range, position);
            position += range.subwidth;
        }
        for (size_t word = 0; word < pieces.size(); ++word) {
            // Counted before the pieces are moved away. A word fed only by unconnected inputs has
            // no pieces and takes the general GATHER.
            const size_t count = pieces[word].size();
            const Opcode opcode = count == 1 ? Opcode::GATHER_1 : count == 2 ? Opcode::GATHER_2 : Opcode::GATHER;
            emit(LOGIC_PHASE, opcode, output()[word], std::move(pieces[word]));
        }
    }

    /// Cuts the range wherever it crosses into another word of its source or of the output.
    void addRange(std::vector<std::vector<Operand>>& pieces, const OutputRange& range, size_t position) const {
        const bool isConstant = range.source != OutputRange::INPUT;
        // No piece covers these bits. The caller still advances its position, so later ranges stay
        // in place.
        if (!isConstant && !input(range.inputIdx).isConnected())
            return;
        const size_t constant = range.source == OutputRange::CONST_ONE ? m_data.ones : m_data.zeros;
        for (size_t done = 0; done < range.subwidth;) {
            const size_t to = position + done;
            // A constant is read at the same bit position that it is written to. Its rotation is
            // then 0, and constant pieces of one output word merge even if other ranges lie
            // between them.
            const size_t from =
                isConstant ? constant + to % 64 : m_mapped->inputs[range.inputIdx] + range.inputOffset + done;
            // Ten bits from offset 128 to output position 60 are cut into 4 bits for word 0 and 6
            // bits for word 1. Both are rotated by 60: the difference 60 - 128 wraps around, but
            // its remainder modulo 64 is still right. The mask marks bits of the output, here 60
            // to 63 and then 0 to 5.
            const size_t count = std::min({range.subwidth - done, 64 - to % 64, 64 - from % 64});
            addPiece(pieces.at(to / 64),
                     {uint32_t(from / 64), uint32_t((to - from) % 64), utils::bitMaskRange(to % 64, count)});
            done += count;
        }
    }

    /// Unlike the node's hook, an edge in reset leaves the latched data alone, so the latching need not be repeated.
    void lowerRegister(const Node_Register& node) {
        // The edge phases read these latched copies instead of the inputs. Otherwise a register
        // fed by another one could see the output that the same edge has just changed.
        const Words data(m_mapped->internal[Node_Register::LATCHED_DATA], output().width);
        const Words enable(m_mapped->internal[Node_Register::LATCHED_ENABLE], 1);
        const Placement enableInput = input(Node_Register::ENABLE);
        // An unconnected enable reads the word of ones.
        copy(LATCH_PHASE, enable, {enableInput.isConnected() ? enableInput.offset : m_data.ones, 1});
        // Unconnected data is latched as undefined. That operation reads no word, so only
        // `wakeAll()` ever makes it run.
        if (const Placement dataInput = input(Node_Register::DATA); dataInput.isConnected())
            copy(LATCH_PHASE, data, {dataInput.offset, data.width});
        else
            for (size_t word = 0; word < data.size(); ++word)
                emit(LATCH_PHASE, Opcode::UNDEFINE, data[word], {});

        const Clock* clock = node.getClocks()[0];
        const bool isResettable = clock && clock->getRegAttribs().resetType != RegisterAttributes::ResetType::NONE;
        // Without a reset, the operand points to the word of zeros, so the opcode needs no variant
        // for such registers.
        const Words inReset(isResettable ? m_mapped->internal[Node_Register::RESET_ASSERTED] : m_data.zeros, 1);
        const Words resetValue = placeResetValue(node);
        // A register without a clock has no active edge and gets no operation here. One of 70 bits
        // that is clocked by both edges gets four: two words for each edge.
        for (const Phase phase : activeEdges())
            for (size_t word = 0; word < data.size(); ++word)
                emit(phase, Opcode::REGISTER, output()[word], {data[word], enable[0], inReset[0], resetValue[word]});
    }

    /// A register without a reset value holds, which is to say that it is reset to its own output.
    Words placeResetValue(const Node_Register& node) {
        // The operation then reads the word that it writes, and a change of the output wakes it
        // once more for the next such edge.
        if (!node.getNonSignalDriver(Node_Register::RESET_VALUE).node)
            return output();
        // Only reserves the words and notes them in `resetValues`; nothing is stored in them here.
        const size_t offset = m_data.mapping.allocateWords(output().width);
        m_data.resetValues.push_back({offset, m_data.mapping.findOutput({m_mapped->node, 0})});
        return {offset, output().width};
    }

    void lowerMemPort(const Node_MemPort& node) {
        const std::vector<size_t>& internal = m_mapped->internal;
        // The token stands for the content of the memory, which is not in the state words. A write
        // names it as its result, and the evaluation of a port reads it as referenced state, so a
        // write leads to a new evaluation.
        const Words contentToken(internal.at(Node_MemPort::Internal::COUNT), 1);
        // Shared by the evaluation and the writes of all edges. It is given pointers into the
        // vectors of the mapped node, which must not be resized afterwards.
        const auto port =
            std::make_shared<MemPortKernel>(node, internal.data(), m_mapped->inputs.data(), m_mapped->outputs.data());
        // Throws if the memory has not been lowered yet. The routines hold on to this reference,
        // so the entry must stay in place.
        MemoryContent& content = m_data.memories.at(node.getMemory());
        BitVectorState& state = m_data.state;

        emitRoutine([port, &state, &content] {
            port->evaluate(state, content);
            return true;
        });
        if (!node.isWritePort())
            return;

        // Every write wakes all ports of the memory, so one that stays pending is repeated: another may undo it.
        Operation write{.results = {contentToken[0].word}};
        // The write reads only the port's own state, which the evaluation reports as changed each
        // time it runs. That is what wakes the write for the next edge.
        for (const Words& latched : ownInternalState())
            latched.appendTo(write.operands);
        write.routine = [port, &state, &content] {
            // Returning false keeps the ports asleep when nothing was written.
            if (!port->isWritePending(state))
                return false;
            port->advance(state, content);
            return true;
        };
        // Each edge gets a copy of the write. Writes of several ports on one edge run in the order
        // in which the ports were lowered, since routines keep their order.
        for (const Phase phase : activeEdges()) {
            write.phase = phase;
            m_operations.push_back(write);
        }
    }

    void callHook() {
        // Nothing is known about what the hook changes, so it reports a change whenever it runs.
        emitRoutine([&data = m_data, &mapped = *m_mapped] {
            mapped.node->simulateEvaluate(data.callbacks, data.state, mapped.internal.data(), mapped.inputs.data(),
                                          mapped.outputs.data());
            return true;
        });
    }

    /// The routine reads the node's inputs and referenced state, and writes its outputs and own state.
    void emitRoutine(Routine routine) {
        Operation operation{.routine = std::move(routine)};
        for (size_t port = 0; port < m_mapped->inputs.size(); ++port)
            Words(input(port)).appendTo(operation.operands);
        for (size_t port = 0; port < m_mapped->outputs.size(); ++port)
            output(port).appendTo(operation.results);

        // The internal offsets list the node's own blocks first and then those of state that it
        // refers to. Own blocks are results, the rest are operands.
        const std::vector<Words> own = ownInternalState();
        for (const Words& block : own)
            block.appendTo(operation.results);
        // A routine reports all of its results as changed, so the first word of a block stands for the rest.
        for (const size_t offset : std::span(m_mapped->internal).subspan(own.size()))
            Words(offset, 1).appendTo(operation.operands);
        m_operations.push_back(std::move(operation));
    }

    void emit(Phase phase, Opcode opcode, Operand result, std::vector<Operand> operands) {
        m_operations.push_back({phase, opcode, std::move(operands), {result.word}, result.mask});
    }

    // The width of `to` decides how many words are copied, so `from` must be at least as wide.
    void copy(Phase phase, Words to, Words from) {
        for (size_t word = 0; word < to.size(); ++word)
            emit(phase, Opcode::GATHER_1, to[word], {from[word]});
    }

    [[nodiscard]] Placement input(size_t port) const { return m_data.mapping.findInput(*m_mapped->node, port); }

    [[nodiscard]] Words output(size_t port = 0) const {
        return {m_mapped->outputs[port], m_mapped->node->getOutputConnectionType(port).width};
    }

    [[nodiscard]] bool inputsMatchOutput(size_t firstPort) const {
        for (size_t port = firstPort; port < m_mapped->inputs.size(); ++port)
            if (input(port).width != output().width)
                return false;
        return true;
    }

    /// One word of each input from `firstPort` on.
    [[nodiscard]] std::vector<Operand> inputWords(size_t firstPort, size_t word) const {
        // Each input must have a word with this index, which callers check beforehand by comparing
        // widths or sizes; `Words` itself does not check.
        std::vector<Operand> operands;
        for (size_t port = firstPort; port < m_mapped->inputs.size(); ++port)
            operands.push_back(Words(input(port))[word]);
        return operands;
    }

    [[nodiscard]] std::vector<Words> ownInternalState() const {
        // The number of blocks so far is also the index of the next one: sizes and offsets are in
        // the same order.
        std::vector<Words> blocks;
        for (const size_t size : m_mapped->node->getInternalStateSizes())
            blocks.emplace_back(m_mapped->internal[blocks.size()], size);
        return blocks;
    }

    /// Those of the node's own clock, which need not be those of the clock that provides the pin.
    [[nodiscard]] std::vector<Phase> activeEdges() const {
        // Empty without a clock. A clock that is active on both edges gives the falling edge
        // first, then the rising one.
        std::vector<Phase> phases;
        if (const Clock* clock = m_mapped->node->getClocks()[0])
            for (const bool rising : {false, true})
                if (clock->isActiveEdge(rising))
                    phases.push_back(edgePhase(m_data.clockPins.clockToClockPin.at(clock), rising));
        return phases;
    }

    ProgramData& m_data;
    const MappedNode* m_mapped = nullptr;
    std::vector<Operation> m_operations;
};

} // namespace

// The operations come out in the order of the nodes. Nodes of the logic phase must therefore come
// after the nodes that drive them, as `ExecutionBlock` derives its depths from that order. The
// routines refer to `data`, which has to outlive them and stay at its address.
std::vector<Operation> lowerNodes(std::span<const MappedNode* const> nodes, ProgramData& data) {
    Lowering lowering(data);
    for (const MappedNode* mapped : nodes)
        lowering.lower(*mapped);
    return lowering.takeOperations();
}

} // namespace tsvl::sim
