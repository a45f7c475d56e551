/*
 * Turns one memory into Xilinx primitives by recursion: a group that is too large is split once,
 * and each resulting child group goes through the same test until it fits. Derived classes supply
 * the two steps that depend on the primitive, splitIfTooLarge and mapToPrimitive, while the walk,
 * the register check and the export of the read data are done here. The clock helpers are for the
 * derived classes, which get back a clock that has been checked to be rising.
 */
#include "tsvl/scl/arch/xilinx/XilinxMemory.h"

#include "tsvl/config/ConfigTree.h"
#include "tsvl/frontend/Attributes.h"
#include "tsvl/frontend/Clock.h"
#include "tsvl/frontend/GroupScope.h"
#include "tsvl/hlim/Clock.h"
#include "tsvl/hlim/coreNodes/Node_Register.h"
#include "tsvl/hlim/supportNodes/Node_MemPort.h"
#include "tsvl/hlim/supportNodes/Node_Memory.h"
#include "tsvl/scl/arch/general/MemorySignals.h"
#include "tsvl/scl/arch/general/MemoryTools.h"
#include "tsvl/utils/BitManipulation.h"

namespace tsvl::scl::arch::xilinx {

namespace {

std::string notRising(const hlim::Clock* clock) {
    return utils::placesPrefix({clock->getTriggerEventPlace()}) +
           "Xilinx memory primitives need a rising clock edge, which the clock '" + clock->getName() +
           "' does not use.";
}

// Only the first read port is examined, so a piece must have at least one. The message names the
// parent group, since that is where the primitive gets built.
void checkPlainRegisters(const hlim::MemoryGroup& piece) {
    const auto cannotHave = [&](const std::string& what) {
        return "A Xilinx memory primitive can not have " + what + " on the read data registers of " +
               piece.getNodeGroup()->getParent()->getInstancePath() + '.';
    };
    for (const hlim::Node_Register* reg : piece.getReadPorts().front().dedicatedReadLatencyRegisters) {
        TSVL_CHECK(!reg->hasResetValue(), cannotHave("a reset value"));
        TSVL_CHECK(!reg->hasEnable(), cannotHave("an enable"));
    }
}

} // namespace

// A started block counts as a whole one: with 10 address bits a block holds 1024 words, so 1024
// words need one block and 1025 need two.
size_t XilinxMemory::countBlocksInDepth(size_t depth) const {
    return utils::divideRoundingUp(depth, size_t{1} << getDesc().addressBits);
}

// Address bits count from 0, hence the subtraction: 1024 words have the bits 0 to 9, and splitting
// at bit 9 leaves two halves of 512. The depth must be at least 2, because the logarithm of 1 is 0
// and the unsigned subtraction would wrap around.
void XilinxMemory::splitAtHighestAddressBit(hlim::NodeGroup* group, size_t depth) {
    splitMemoryAtAddrBitWithMux(group, utils::Log2C(depth) - 1);
}

hlim::Clock* XilinxMemory::risingReadClock(const hlim::MemoryGroup::ReadPort& rp) {
    hlim::Clock* readClock = readClockOf(rp);
    TSVL_CHECK(readClock->getTriggerEvent() == hlim::Clock::TriggerEvent::RISING, notRising(readClock));
    return readClock;
}

hlim::Clock* XilinxMemory::risingWriteClock(const hlim::MemoryGroup::WritePort& wp) {
    hlim::Clock* writeClock = wp.node->getClocks()[0];
    TSVL_CHECK(writeClock->getTriggerEvent() == hlim::Clock::TriggerEvent::RISING, notRising(writeClock));
    return writeClock;
}

std::optional<Decline> XilinxMemory::declines(const hlim::MemoryGroup& memoryGroup) const {
    const hlim::Node_Memory* memory = memoryGroup.getMemory();
    return declineUnless(memory->getRequiredReadLatency() > 0 &&
                         memory->getMinPortWidth() == memory->getMaxPortWidth() &&
                         memoryIsSingleClock(memoryGroup.getNodeGroup()));
}

void XilinxMemory::buildPrimitives(hlim::MemoryGroup& memoryGroup) const {
    mapRecursively(memoryGroup.getNodeGroup());
}

BVec XilinxMemory::buildLaterRegister(const BVec& readData) const {
    BVec registered = reg(readData);
    // The stages are there to cover distance, which a shift-register primitive would not.
    hlim::SignalAttributes attributes;
    // XilinxVivado writes this as SHREG_EXTRACT "no" together with DONT_TOUCH, which keeps a chain
    // of these stages in flip-flops.
    attributes.allowMerging = false;
    attribute(registered, attributes);
    return registered;
}

void XilinxMemory::mapRecursively(hlim::NodeGroup* group) const {
    const hlim::MemoryGroup* memoryGroup = hlim::MemoryGroup::of(group);
    const hlim::Node_Memory* memory = memoryGroup->getMemory();
    // A split makes the pieces children of this group. Each child then reports its own depth and
    // width, so the recursion ends only if every split makes the pieces smaller.
    if (!splitIfTooLarge(group, memory->getMaxDepth(), memory->getMinPortWidth()))
        return mapPiece(*memoryGroup);
    for (const auto& piece : group->getChildren())
        mapRecursively(piece.get());
}

void XilinxMemory::mapPiece(const hlim::MemoryGroup& piece) const {
    checkPlainRegisters(piece);
    // The piece's own group holds only what is simulated, and is not exported.
    const GroupScope scope(piece.getNodeGroup()->getParent());
    // The primitive is built while the scope is open, so its nodes land in the parent group and
    // are exported.
    exportReadData(piece, mapToPrimitive(piece));
}

} // namespace tsvl::scl::arch::xilinx
