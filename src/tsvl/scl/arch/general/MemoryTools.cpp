/*
 * Cuts a memory into smaller ones by copying it once for each piece, with its ports and latency
 * registers, and giving each copy its share of the power-on content. The two functions that split
 * by depth or width stop there and leave the pieces undriven. The other two build on them: they
 * wire each piece to the drivers of the source's ports, merge the pieces' read data, hand the
 * source's readers over to the result and turn the group into a plain entity. The source is left
 * in place throughout, since its ports and registers are the keys to the copies and the model for
 * the wiring.
 */
#include "tsvl/scl/arch/general/MemoryTools.h"

#include "tsvl/hlim/GraphTools.h"
#include "tsvl/hlim/coreNodes/Node_Register.h"
#include "tsvl/hlim/supportNodes/Node_Memory.h"
#include "tsvl/postprocessing/MemoryGroup.h"
#include "tsvl/postprocessing/NodeBuilder.h"
#include "tsvl/postprocessing/memory/PortWiring.h"
#include "tsvl/utils/BitManipulation.h"

#include <algorithm>
#include <array>

namespace tsvl::scl::arch {

using namespace hlim;

namespace {

using ReadPort = MemoryGroup::ReadPort;

MemoryGroup* requireMemoryGroup(const NodeGroup* group) {
    MemoryGroup* memGrp = MemoryGroup::of(group);
    TSVL_CHECK(memGrp != nullptr, "Not a memory group.");
    return memGrp;
}

// The functions that finish a split call this themselves and again through the splitter they use,
// so it has to bear being repeated on a prepared group. The equal port widths matter because one
// width serves as the length of a word in the content and as the width of the ports.
MemoryGroup* prepareForSplit(NodeGroup* group) {
    MemoryGroup* memGrp = requireMemoryGroup(group);
    memGrp->removeSignalNodes();
    memGrp->collectReadPortRegisters();
    TSVL_CHECK(memGrp->getMemory()->getMinPortWidth() == memGrp->getMemory()->getMaxPortWidth());
    return memGrp;
}

// What is built lands in `group`, so the choice of group decides whether new logic belongs to a
// piece or to the entity around the pieces.
NodeBuilder builderFor(NodeGroup* group) {
    return {group->getCircuit(), group};
}

// `source` must be a node of the memory that was copied. The cast relies on a copy having the type
// of its source.
template<class T>
T* copyOf(const SplitMemoryGroup& piece, T* source) {
    return static_cast<T*>(piece.nodeMap.at(source));
}

/// Everything by which the design drives the memory.
std::set<NodePort> inputsOf(const MemoryGroup& memGrp) {
    using Inputs = Node_MemPort::Inputs;
    // The copy ends at these inputs, so they arrive in a piece without drivers. The reset value of
    // a register is not among them: it comes along, and `narrowReadPort` cuts it to size.
    std::set<NodePort> inputs;
    for (Node_MemPort* port : memGrp.getMemory()->getPorts())
        for (const size_t input : {Inputs::enable, Inputs::wrEnable, Inputs::address, Inputs::wrData})
            inputs.insert({port, input});
    for (const ReadPort& rp : memGrp.getReadPorts())
        for (Node_Register* reg : rp.dedicatedReadLatencyRegisters)
            inputs.insert({reg, Node_Register::ENABLE});
    return inputs;
}

SplitMemoryGroup copyIntoNewPiece(const MemoryGroup& memGrp) {
    // The memory's own output is listed too, so that there is something to copy from even without
    // a read port.
    std::set<NodePort> outputs{{memGrp.getMemory(), Node_Memory::Outputs::READ_DEPENDENCY}};
    for (const ReadPort& rp : memGrp.getReadPorts())
        outputs.insert(rp.dataOutput);

    NodeGroup* pieceGroup = memGrp.getNodeGroup()->addChildNodeGroup(NodeGroup::SFU);
    SplitMemoryGroup piece{pieceGroup->createMetaInfo<MemoryGroup>(pieceGroup), {}};
    // The copies stay on the clocks of the source, as clocks are not copied.
    pieceGroup->getCircuit().copySubnet(inputsOf(memGrp), outputs, piece.nodeMap, /*copyClocks=*/false);
    for (const auto& [source, copy] : piece.nodeMap)
        copy->moveToGroup(pieceGroup);
    return piece;
}

/// A run of words, or of the bits of a word.
struct Run {
    // Covers `start` up to but not including `start + size`: {4, 4} is 4 to 7.
    size_t start;
    size_t size;
};

void copyContent(const Node_Memory& source, Run words, Run bits, Node_Memory& piece) {
    // A piece has no initialisation network, and may hold less than one word of the source's.
    piece.setInitializationNetworkDataWidth(0);

    const sim::BitVectorState* whole = source.findPowerOnState();
    if (!whole)
        return piece.setUndefinedPowerOnState(words.size * bits.size);

    // The source's words lie `width` bits apart, the piece's `bits.size`. For bits {4, 4} of a
    // memory 8 bits wide, word 1 is copied from bit 1 * 8 + 4 = 12 to bit 4.
    const size_t width = source.getMinPortWidth();
    sim::BitVectorState content(words.size * bits.size);
    for (size_t word = 0; word < words.size; ++word)
        content.copyRange(word * bits.size, *whole, (words.start + word) * width + bits.start, bits.size);
    piece.setPowerOnState(std::move(content));
}

// Takes the copied chain of port and registers apart, narrows the port and joins the chain again
// from the port outwards. Each register thus gets its new width from its data input before the
// next one reads it.
void narrowReadPort(const SplitMemoryGroup& piece, const ReadPort& rp, Run bits) {
    // An output can change its width only while nothing reads it.
    for (Node_Register* source : rp.dedicatedReadLatencyRegisters)
        copyOf(piece, source)->disconnectInput(Node_Register::DATA);
    Node_MemPort* port = copyOf(piece, rp.node.get());
    port->setBitWidth(bits.size);

    const NodeBuilder build = builderFor(piece.subGroup->getNodeGroup());
    NodePort data{port, Node_MemPort::Outputs::rdData};
    for (Node_Register* source : rp.dedicatedReadLatencyRegisters) {
        Node_Register* reg = copyOf(piece, source);
        // The reset value has to shrink with the data. It gets the same run of bits, so the joined
        // pieces reset to the source's value.
        const NodePort resetValue = reg->getNonSignalDriver(Node_Register::RESET_VALUE);
        reg->connectInput(Node_Register::RESET_VALUE,
                          resetValue.node ? build.slice(resetValue, bits.start, bits.size) : NodePort{});
        reg->connectInput(Node_Register::DATA, data);
        data = {reg, 0};
    }
}

/// A port is known to write by its write data, and to read by a consumer. The copies get placeholders for both.
void gatherCopiedPorts(const SplitMemoryGroup& piece, const MemoryGroup& memGrp) {
    const NodeBuilder build = builderFor(piece.subGroup->getNodeGroup());
    // The constant takes its width from the copied port, so a port must have been narrowed before
    // this. `connectWritePort` later puts the real data in its place.
    for (const MemoryGroup::WritePort& wp : memGrp.getWritePorts()) {
        Node_MemPort* port = copyOf(piece, wp.node.get());
        port->connectWrData(build.constant(sim::BitVectorState(port->getBitWidth()), ConnectionType::BITVEC));
    }
    // A latency register already is a consumer, so only ports without one need a named signal as
    // their reader.
    for (const ReadPort& rp : memGrp.getReadPorts())
        if (rp.dedicatedReadLatencyRegisters.empty())
            std::ignore = build.named({copyOf(piece, rp.node.get()), Node_MemPort::Outputs::rdData}, {});

    // The ports must be known before the registers behind them can be collected.
    piece.subGroup->gatherPorts(copyOf(piece, memGrp.getMemory()));
    piece.subGroup->collectReadPortRegisters();
}

// Narrowing has to come before gathering, whose placeholders read the outputs and fix the width of
// the write data. A split by depth passes the full width and skips it.
SplitMemoryGroup buildPiece(const MemoryGroup& memGrp, Run words, Run bits) {
    SplitMemoryGroup piece = copyIntoNewPiece(memGrp);
    copyContent(*memGrp.getMemory(), words, bits, *copyOf(piece, memGrp.getMemory()));
    if (bits.size != memGrp.getMemory()->getMinPortWidth()) {
        for (const ReadPort& rp : memGrp.getReadPorts())
            narrowReadPort(piece, rp, bits);
        for (const MemoryGroup::WritePort& wp : memGrp.getWritePorts())
            copyOf(piece, wp.node.get())->setBitWidth(bits.size);
    }
    gatherCopiedPorts(piece, memGrp);
    return piece;
}

/// Returns the piece's read data.
NodePort connectReadPort(const SplitMemoryGroup& piece, const ReadPort& rp, NodePort enable, NodePort address) {
    // The enables come from the source's registers, so a piece stalls together with the read it
    // replaces.
    for (Node_Register* reg : rp.dedicatedReadLatencyRegisters)
        copyOf(piece, reg)->connectInput(Node_Register::ENABLE, reg->getDriver(Node_Register::ENABLE));
    Node_MemPort* port = copyOf(piece, rp.node.get());
    port->connectEnable(enable);
    port->connectAddress(address);
    // Looked up in the piece, because the data leaves at its last latency register if there is
    // one, and otherwise at the port itself.
    return piece.subGroup->findReadPort(port).dataOutput;
}

void connectWritePort(Node_MemPort* port, NodePort enable, NodePort address, NodePort data) {
    setWriteEnable(port, enable);
    port->connectAddress(address);
    port->connectWrData(data);
}

/// Shares out the accesses of one port between the two halves of a memory.
class AddressDecoder {
public:
    /// `enableName` ends the names of the two enables.
    AddressDecoder(const NodeBuilder& build, const Node_MemPort* port, size_t splitBit, NodePort enable,
                   const char* enableName)
        : m_build(build), m_enableName(enableName), m_enable(enable) {
        // Address bit `splitBit` selects the half and the bits below it the word within. With
        // `splitBit` 3, address 13 (binary 1101) is word 5 of half 1. With `splitBit` 0 both
        // halves are single words and `m_lowBits` stays empty.
        const NodePort driver = addressOf(port);
        TSVL_DESIGN_CHECK(driver.node != nullptr, "A port of a memory of several words needs an address.");
        m_highBit = build.named(build.bit(driver, splitBit), "addrHighBit");
        if (splitBit > 0)
            m_lowBits = build.named(build.slice(driver, 0, splitBit), "addrLowBits");
    }

    [[nodiscard]] NodePort getHighBit() const { return m_highBit; }

    [[nodiscard]] NodePort enableOf(size_t half) const {
        // The two conditions are complements, so an access reaches exactly one half.
        const NodePort isAddressed = half == 0 ? m_build.logicNot(m_highBit) : m_highBit;
        return m_build.named(m_build.logicAnd(m_enable, isAddressed),
                             "cascade_" + std::to_string(half) + '_' + m_enableName);
    }

    /// Empty for a piece of one word.
    [[nodiscard]] NodePort addressFor(const Node_MemPort* piecePort) const {
        const size_t addrBits = piecePort->getExpectedAddressBits();
        if (addrBits == 0)
            return {};
        // The upper half may be smaller than the lower. If 600 words are split at 512, the lower
        // half needs all nine low bits, but the upper one has 88 words and takes seven.
        return addrBits == getOutputWidth(m_lowBits) ? m_lowBits : m_build.slice(m_lowBits, 0, addrBits);
    }

private:
    // Only referred to, so the builder must outlive the decoder.
    const NodeBuilder& m_build;
    const char* m_enableName;
    NodePort m_enable;
    NodePort m_highBit;
    NodePort m_lowBits;
};

/// `value` as it travels beside the read data: it stalls whenever that does.
NodePort delayLikeReadData(const NodeBuilder& build, NodePort value, const ReadPort& rp) {
    // One register for each latency register, on the same clock and with the same enable. Without
    // latency the value is returned as it is.
    for (const Node_Register* model : rp.dedicatedReadLatencyRegisters) {
        auto* reg = build.create<Node_Register>();
        reg->setClock(model->getClocks()[0]);
        reg->connectInput(Node_Register::DATA, value);
        reg->connectInput(Node_Register::ENABLE, model->getDriver(Node_Register::ENABLE));
        value = {reg, 0};
    }
    return value;
}

void replaceReadData(const ReadPort& rp, NodePort data) {
    rp.dataOutput.node->moveConsumers(rp.dataOutput.port, data);
}

/// The source memory stays behind without a reader, for the next optimisation to remove.
void becomeEntity(NodeGroup* group, std::string name) {
    // This must be the last step of a split: the memory group goes with the meta info, and the
    // loops over its ports still need it.
    group->dropMetaInfo();
    group->setGroupType(NodeGroup::ENTITY);
    group->setName(std::move(name));
}

} // namespace

bool memoryIsSingleClock(const NodeGroup* group) {
    const MemoryGroup* memGrp = requireMemoryGroup(group);
    const Clock* previous = nullptr;
    const auto continuesWith = [&](const Clock* clock) {
        // Each clock is compared with the one before it, and the first has nothing to differ from.
        // Clocks A, A, B give true, true, false.
        const Clock* expected = std::exchange(previous, clock);
        return !expected || clock == expected;
    };
    // `previous` carries over from the write ports to the read ports, so the two lists are
    // compared with each other as well. A memory without ports counts as single clock.
    return std::ranges::all_of(memGrp->getWritePorts(),
                               [&](const auto& wp) { return continuesWith(wp.node->getClocks()[0]); }) &&
           std::ranges::all_of(memGrp->getReadPorts(), [&](const ReadPort& rp) {
               return continuesWith(findDrivenClock({rp.node, Node_MemPort::Outputs::rdData}));
           });
}

std::vector<SplitMemoryGroup> splitMemoryByDepth(NodeGroup* group, std::span<const size_t> splits) {
    const MemoryGroup* memGrp = prepareForSplit(group);
    const size_t width = memGrp->getMemory()->getMinPortWidth();
    const size_t totalDepth = memGrp->getMemory()->getMaxDepth();

    std::vector<SplitMemoryGroup> pieces;
    // Runs once more than there are splits, for the words after the last one: a depth of 1000 with
    // splits 256 and 512 gives words 0 to 255, 256 to 511 and 512 to 999. Without splits the one
    // piece is the whole memory.
    for (size_t i = 0, depthStart = 0; i <= splits.size(); ++i) {
        const size_t depthEnd = i < splits.size() ? splits[i] : totalDepth;
        // Together the checks refuse an empty run, and so a split at 0, a repeated or descending
        // one, and one at or beyond the end.
        TSVL_CHECK(depthStart < totalDepth);
        TSVL_CHECK(depthEnd <= totalDepth);
        TSVL_CHECK(depthStart < depthEnd);
        pieces.push_back(buildPiece(*memGrp, {depthStart, depthEnd - depthStart}, {0, width}));
        depthStart = depthEnd;
    }
    return pieces;
}

std::vector<SplitMemoryGroup> splitMemoryByWidth(NodeGroup* group, std::span<const size_t> splits) {
    const MemoryGroup* memGrp = prepareForSplit(group);
    // The pieces take over only the power-on state, so a memory that is initialised by a network
    // is refused.
    TSVL_CHECK(memGrp->getMemory()->getDriver(Node_Memory::Inputs::INITIALIZATION_DATA).node == nullptr);
    const size_t width = memGrp->getMemory()->getMinPortWidth();
    const size_t depth = memGrp->getMemory()->getMaxDepth();

    std::vector<SplitMemoryGroup> pieces;
    // Works like the loop of `splitMemoryByDepth`, but over bits: a width of 36 with splits 16 and
    // 32 gives pieces of 16, 16 and 4 bits.
    for (size_t i = 0, widthStart = 0; i <= splits.size(); ++i) {
        const size_t widthEnd = i < splits.size() ? splits[i] : width;
        TSVL_CHECK(widthStart < width);
        TSVL_CHECK(widthEnd <= width);
        TSVL_CHECK(widthStart < widthEnd);
        pieces.push_back(buildPiece(*memGrp, {0, depth}, {widthStart, widthEnd - widthStart}));
        widthStart = widthEnd;
    }
    return pieces;
}

void splitMemoryAtAddrBitWithMux(NodeGroup* group, size_t log2SplitDepth) {
    const MemoryGroup* memGrp = prepareForSplit(group);
    // A depth of 600 needs ten address bits, so only 9 passes, and the halves have 512 and 88
    // words. A lower bit would leave more than two runs of words to choose from.
    TSVL_CHECK(log2SplitDepth + 1 == utils::Log2C(memGrp->getMemory()->getMaxDepth()),
               "Muxing on a single address bit, this only works if splitting on the highest addr bit!");
    const std::vector<SplitMemoryGroup> halves = splitMemoryByDepth(group, std::array{size_t{1} << log2SplitDepth});
    const NodeBuilder build = builderFor(group);

    for (const ReadPort& rp : memGrp->getReadPorts()) {
        const AddressDecoder decoder(build, rp.node, log2SplitDepth, readEnableOf(rp.node), "rdEn");
        std::array<NodePort, 2> data;
        for (const size_t half : {0, 1}) {
            const NodePort enable = decoder.enableOf(half);
            const NodePort address = decoder.addressFor(copyOf(halves[half], rp.node.get()));
            data[half] = connectReadPort(halves[half], rp, enable, address);
        }
        // The read data belongs to an earlier address when there is latency, so the mux must be
        // steered by the high bit of that address and not by the current one.
        const NodePort select = delayLikeReadData(build, decoder.getHighBit(), rp);
        replaceReadData(rp, build.named(build.mux(select, data), "cascade_rdData"));
    }

    for (const MemoryGroup::WritePort& wp : memGrp->getWritePorts()) {
        const AddressDecoder decoder(build, wp.node, log2SplitDepth, writeEnableOf(wp.node), "wrEn");
        for (const size_t half : {0, 1}) {
            Node_MemPort* port = copyOf(halves[half], wp.node.get());
            const NodePort enable = decoder.enableOf(half);
            // Both halves see the same write data; the enable alone decides which of them stores
            // it.
            connectWritePort(port, enable, decoder.addressFor(port), writeDataOf(wp.node));
        }
    }
    becomeEntity(group, "memory_split_at_addrbit_" + std::to_string(log2SplitDepth) + "_w_mux");
}

void splitMemoryEveryNBits(NodeGroup* group, size_t maxWidth) {
    const MemoryGroup* memGrp = prepareForSplit(group);
    const size_t width = memGrp->getMemory()->getMinPortWidth();
    // A `maxWidth` of 0 would keep the loop below from ever advancing.
    TSVL_CHECK(maxWidth > 0);
    TSVL_CHECK(maxWidth < width);

    std::vector<size_t> splits;
    // Stops short of `width`, so an even division leaves no empty piece: 32 bits by 16 split only
    // at 16, and 36 bits by 16 split at 16 and 32.
    for (size_t split = maxWidth; split < width; split += maxWidth)
        splits.push_back(split);
    const std::vector<SplitMemoryGroup> slices = splitMemoryByWidth(group, splits);
    const NodeBuilder build = builderFor(group);

    for (const ReadPort& rp : memGrp->getReadPorts()) {
        std::vector<NodePort> data;
        // Every slice performs each access, so all share one enable and one address. They are
        // joined in ascending order, which puts the first slice at the lowest bits.
        for (const SplitMemoryGroup& slice : slices)
            data.push_back(connectReadPort(slice, rp, readEnableOf(rp.node), addressOf(rp.node)));
        replaceReadData(rp, build.named(build.join(data), "concatenated_rdData"));
    }

    for (const MemoryGroup::WritePort& wp : memGrp->getWritePorts())
        for (size_t i = 0; i < slices.size(); ++i) {
            // The width comes from the copied port, since the last slice may be narrower: for 36
            // bits by 16, slice 2 takes 4 bits from bit 32.
            Node_MemPort* port = copyOf(slices[i], wp.node.get());
            connectWritePort(port, writeEnableOf(wp.node), addressOf(wp.node),
                             build.slice(writeDataOf(wp.node), i * maxWidth, port->getBitWidth()));
        }
    becomeEntity(group, "memory_split_every_" + std::to_string(maxWidth) + "_bits");
}

} // namespace tsvl::scl::arch
