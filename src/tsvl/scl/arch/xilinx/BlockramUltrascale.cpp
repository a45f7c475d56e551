/*
 * Maps memories onto UltraScale block RAMs, with one read port and at most one write port for each
 * primitive. splitIfTooLarge cuts a memory by width or by depth, and mapToPrimitive turns a piece
 * into a RAMB18E2 or RAMB36E2. Both get their port widths from RAMBxE2::widestPort, so the cuts
 * follow what the primitives offer. Default inputs come first, then the setup of a port, then its
 * signals, which are placed by the configured width.
 */
#include "tsvl/scl/arch/xilinx/BlockramUltrascale.h"

#include "tsvl/frontend/Constant.h"
#include "tsvl/frontend/DesignScope.h"
#include "tsvl/hlim/supportNodes/Node_MemPort.h"
#include "tsvl/hlim/supportNodes/Node_Memory.h"
#include "tsvl/scl/arch/general/MemorySignals.h"
#include "tsvl/scl/arch/general/MemoryTools.h"
#include "tsvl/scl/arch/xilinx/RAMBxE2.h"
#include "tsvl/utils/BitManipulation.h"

namespace tsvl::scl::arch::xilinx {

namespace {

using Type = RAMBxE2::Type;

constexpr size_t BLOCK_SIZE = 36 * 1024;
constexpr size_t ADDRESS_BITS = 15;
constexpr size_t MAX_DEPTH_36K = size_t{1} << ADDRESS_BITS;
constexpr size_t MAX_DEPTH_18K = MAX_DEPTH_36K / 2;

size_t widestPortFor(Type type, size_t depth) {
    return RAMBxE2::widestPort(type, utils::Log2C(depth));
}

// At 1024 words a RAMB18E2 offers 18 bits, so a width of 18 fits and 19 needs the full block. The
// depth is tested first because widestPort rejects more address bits than the primitive has.
bool fitsHalfBlock(size_t depth, size_t width) {
    return depth <= MAX_DEPTH_18K && width <= widestPortFor(Type::RAMB18E2, depth);
}

/// Words beyond the last full block that half a block can take. On their own, they get wider ports than the rest.
bool hasSmallOverhang(size_t depth) {
    const size_t overhang = depth % MAX_DEPTH_36K;
    return depth > MAX_DEPTH_36K && overhang != 0 && overhang <= MAX_DEPTH_18K;
}

RAMBxE2& createBlock(Type type) {
    if (type == Type::RAMB18E2)
        return *DesignScope::createNode<RAMB18E2>();
    return *DesignScope::createNode<RAMB36E2>();
}

void connectReadPort(RAMBxE2& ram, size_t width, hlim::Node_MemPort* read, hlim::Clock* clock) {
    // The setup goes first, because connectAddress reads the width from it. A 72-bit port passes
    // the check here because port B still has both widths at 0, which counts as a ROM.
    ram.setupPortA({.readWidth = width});
    ram.connectAddress(addressSignal(read), /*portA=*/true);
    ram.connectInput(RAMBxE2::ENARDEN, enableSignal(read));
    ram.attachClock(clock, 0);
}

void connectWritePort(RAMBxE2& ram, size_t width, hlim::Node_MemPort* write, const hlim::Node_MemPort* read,
                      hlim::Clock* clock) {
    const bool writeFirst = write->isOrderedBefore(read);
    TSVL_CHECK(!writeFirst);
    // The mode of the writing port decides what a read of the same word gets.
    const auto mode = read->isOrderedBefore(write) ? RAMBxE2::WriteMode::READ_FIRST : RAMBxE2::WriteMode::NO_CHANGE;

    ram.setupPortB({.writeMode = mode, .writeWidth = width});
    ram.connectAddress(addressSignal(write), /*portA=*/false);
    ram.connectInput(RAMBxE2::ENBWREN, enableSignal(write));
    ram.connectWriteData(zextTo(writeDataSignal(write), BitWidth(width)), /*portA=*/false);
    ram.attachClock(clock, 1);
}

/// The primitive's inputs have no defaults, and its widest read port needs both output stages set alike.
void tieOffWritePort(RAMBxE2& ram, Type type, hlim::Clock* clock) {
    ram.setupPortB({});
    ram.connectInput(RAMBxE2::ADDRBWRADDR, constBVec(0, RAMBxE2::addressWidthOf(type)));
    ram.attachClock(clock, 1);
}

} // namespace

BlockramUltrascale::BlockramUltrascale(const FPGADevice& device)
    : XilinxBlockram(device, "RAMBxE2", BLOCK_SIZE, ADDRESS_BITS) {}

bool BlockramUltrascale::splitIfTooLarge(hlim::NodeGroup* group, size_t depth, size_t width) const {
    const size_t blocks = countBlocksInDepth(depth);
    const size_t maxWidth = widestPortFor(Type::RAMB36E2, depth / blocks);
    // With a small overhang the cut by depth comes first even if the word is too wide, so that the
    // overhang is not cut to the narrow width of the deep part.
    if (width > maxWidth && !hasSmallOverhang(depth))
        splitMemoryEveryNBits(group, maxWidth);
    else if (blocks > 1)
        splitAtHighestAddressBit(group, depth);
    else
        return false;
    return true;
}

BVec BlockramUltrascale::mapToPrimitive(const hlim::MemoryGroup& piece) const {
    const size_t depth = piece.getMemory()->getMaxDepth();
    // For 2048 words of 10 bits, a RAMB18E2 offers only 9 bits, so a RAMB36E2 with an 18-bit port
    // is taken. The read data returned below has the width of that port.
    const Type type = fitsHalfBlock(depth, piece.getMemory()->getMinPortWidth()) ? Type::RAMB18E2 : Type::RAMB36E2;
    const size_t width = widestPortFor(type, depth);
    const hlim::MemoryGroup::ReadPort& rp = piece.getReadPorts().front();
    const auto& writePorts = piece.getWritePorts();

    RAMBxE2& ram = createBlock(type);
    // Must precede the port connections, which replace its ties. With a write port the byte write
    // enables are all ones, so ENBWREN alone decides whether a word is written.
    ram.defaultInputs(/*writeEnableA=*/false, /*writeEnableB=*/!writePorts.empty());
    ram.setupClockDomains(RAMBxE2::ClockDomains::COMMON);
    connectReadPort(ram, width, rp.node, risingReadClock(rp));
    if (writePorts.empty())
        tieOffWritePort(ram, type, risingReadClock(rp));
    else
        connectWritePort(ram, width, writePorts.front().node, rp.node, risingWriteClock(writePorts.front()));
    return ram.getReadData(width, /*portA=*/true);
}

} // namespace tsvl::scl::arch::xilinx
