/*
 * Builds small memories from LUT RAM, choosing between RAM256X1D for single bits and RAM64M8 for
 * words of up to seven. splitIfTooLarge cuts a memory until a piece suits the primitive, and
 * mapToPrimitive wires that piece and registers its read data. Both ask usesSingleBitPrimitive,
 * and they must agree, because the single-bit builder stores only the lowest bit of a word.
 */
#include "tsvl/scl/arch/xilinx/XilinxLutram.h"

#include "tsvl/frontend/Clock.h"
#include "tsvl/frontend/DesignScope.h"
#include "tsvl/hlim/supportNodes/Node_MemPort.h"
#include "tsvl/hlim/supportNodes/Node_Memory.h"
#include "tsvl/scl/arch/general/MemorySignals.h"
#include "tsvl/scl/arch/general/MemoryTools.h"
#include "tsvl/scl/arch/xilinx/RAM256X1D.h"
#include "tsvl/scl/arch/xilinx/RAM64M8.h"
#include "tsvl/utils/BitManipulation.h"

namespace tsvl::scl::arch::xilinx {

namespace {

/// Both return the unregistered read data.
BVec buildRam256X1D(hlim::Node_MemPort* write, hlim::Node_MemPort* read, hlim::Clock* writeClock) {
    const BitWidth addressWidth(RAM256X1D::ADDRESS_BITS);
    const BVec wrAddr = zextTo(addressSignal(write), addressWidth);
    const BVec wrData = writeDataSignal(write);
    const Bit wrEnable = enableSignal(write);
    const BVec rdAddr = zextTo(addressSignal(read), addressWidth);

    auto* ram = DesignScope::createNode<RAM256X1D>();
    ram->attachClock(writeClock, 0);
    // Words were cut to one bit for this primitive, so the lowest bit is the whole word. zext
    // makes a vector of the returned Bit, which gives both builders the same signature.
    return zext(ram->connectPorts(wrAddr, wrData.lsb(), wrEnable, rdAddr));
}

BVec buildRam64M8(hlim::Node_MemPort* write, hlim::Node_MemPort* read, hlim::Clock* writeClock) {
    const BitWidth addressWidth(RAM64M8::ADDRESS_BITS);
    const BVec wrAddr = zextTo(addressSignal(write), addressWidth);
    const BVec wrData = zextTo(writeDataSignal(write), BitWidth(RAM64M8::DATA_BITS));
    const Bit wrEnable = enableSignal(write);
    const BVec rdAddr = zextTo(addressSignal(read), addressWidth);

    auto* ram = DesignScope::createNode<RAM64M8>();
    ram->attachClock(writeClock, 0);
    // A 5-bit word was padded to 7 bits for the write, so only the low 5 bits are returned.
    return ram->connectPorts(wrAddr, wrData, wrEnable, rdAddr)(0, read->getBitWidth());
}

} // namespace

// The size counts the usable bits of a RAM64M8, 7 << 6 = 448, while the address bits are the 8 of
// the deeper RAM256X1D. The one output register is the one that mapToPrimitive adds.
XilinxLutram::XilinxLutram(const FPGADevice& device)
    : XilinxMemory(device, {.memoryName = "RAM64",
                            .size = RAM64M8::DATA_BITS << RAM64M8::ADDRESS_BITS,
                            .sizeCategory = SizeCategory::SMALL,
                            .inputRegs = false,
                            .outputRegs = 1,
                            .addressBits = RAM256X1D::ADDRESS_BITS,
                            .maxBlocks = MAX_BLOCKS}) {}

bool XilinxLutram::splitIfTooLarge(hlim::NodeGroup* group, size_t depth, size_t width) const {
    // Width is cut before depth. A memory of 64 words of 16 bits goes to RAM64M8 and is cut every
    // 7 bits, into 7, 7 and 2.
    const size_t maxWidth = usesSingleBitPrimitive(depth) ? 1 : RAM64M8::DATA_BITS;
    if (width > maxWidth)
        splitMemoryEveryNBits(group, maxWidth);
    else if (countBlocksInDepth(depth) > 1)
        splitAtHighestAddressBit(group, depth);
    else
        return false;
    return true;
}

BVec XilinxLutram::mapToPrimitive(const hlim::MemoryGroup& piece) const {
    const bool hasWritePort = !piece.getWritePorts().empty();
    // Comes before front(), which is undefined on an empty list of write ports.
    TSVL_CHECK(hasWritePort, "Xilinx LUT RAM can not be used for a memory that is never written.");
    const hlim::MemoryGroup::WritePort& wp = piece.getWritePorts().front();
    const hlim::MemoryGroup::ReadPort& rp = piece.getReadPorts().front();

    const auto build = usesSingleBitPrimitive(piece.getMemory()->getMaxDepth()) ? buildRam256X1D : buildRam64M8;
    const Clock readClock(readClockOf(rp));
    // The builders return data that follows the address without a clock; the read clock adds the
    // register that makes the read synchronous.
    return readClock(build(wp.node, rp.node, risingWriteClock(wp)));
}

// Judges by the depth that falls to one block. Where a single block covers the depth, 128 words
// need 7 address bits and take the RAM256X1D, as do 16 words with 4 bits, while 32 and 64 words
// take the RAM64M8.
bool XilinxLutram::usesSingleBitPrimitive(size_t depth) const {
    const size_t addrWidthLutram = utils::Log2C(depth / countBlocksInDepth(depth));
    return addrWidthLutram == 4 || addrWidthLutram > RAM64M8::ADDRESS_BITS;
}

} // namespace tsvl::scl::arch::xilinx
