/*
 * Builds an ALTDPRAM for a small memory with at most one cycle of read latency. The write side
 * always has input registers, while the read side takes its address unregistered and has an output
 * register only if the group has a latency register to absorb. A ROM leaves the write side
 * unconnected, and with latency 0 it needs no clock.
 */
#include "tsvl/scl/arch/intel/MLAB.h"

#include "tsvl/frontend/DesignScope.h"
#include "tsvl/hlim/supportNodes/Node_MemPort.h"
#include "tsvl/hlim/supportNodes/Node_Memory.h"
#include "tsvl/scl/arch/general/MemorySignals.h"
#include "tsvl/scl/arch/intel/ALTDPRAM.h"
#include "tsvl/utils/Exceptions.h"

namespace tsvl::scl::arch::intel {

namespace {

// The setup names the inclock port, and the clock attached to the same slot drives the three input
// registers.
void connectWriteSide(ALTDPRAM& primitive, hlim::Node_MemPort* write) {
    primitive.setupWritePort({.inputRegs = true});
    primitive.connectInput(ALTDPRAM::IN_DATA, writeDataSignal(write));
    primitive.connectInput(ALTDPRAM::IN_WRADDRESS, addressSignal(write));
    primitive.connectInput(ALTDPRAM::IN_WREN, enableSignal(write));
    primitive.attachClock(write->getClocks()[0], ALTDPRAM::INCLOCK);
}

void connectReadSide(ALTDPRAM& primitive, const hlim::MemoryGroup::ReadPort& rp) {
    // The latency registers of the group decide this: without them the read stays combinational,
    // and no clock is attached to OUTCLOCK.
    const bool isRegistered = !rp.dedicatedReadLatencyRegisters.empty();
    primitive.setupReadPort({.outputRegs = isRegistered});
    primitive.connectInput(ALTDPRAM::IN_RDADDRESS, addressSignal(rp.node));
    if (isRegistered)
        primitive.attachClock(readClockOf(rp), ALTDPRAM::OUTCLOCK);
}

} // namespace

std::optional<Decline> MLAB::declines(const hlim::MemoryGroup& memoryGroup) const {
    const size_t latency = memoryGroup.getMemory()->getRequiredReadLatency();
    // Latency 1 fits the output register. Latency 0 passes only without write ports, and 2 or more
    // is declined.
    return declineUnless(latency == 1 || (latency == 0 && memoryGroup.getWritePorts().empty()));
}

void MLAB::buildPrimitives(hlim::MemoryGroup& memoryGroup) const {
    const hlim::MemoryGroup::ReadPort& rp = memoryGroup.getReadPorts().front();
    const size_t width = rp.node->getBitWidth();

    // The depth counts words: 640 bits at width 20 give 32, which calls for a 5-bit read address
    // when it is connected.
    auto* primitive = DesignScope::createNode<ALTDPRAM>(width, memoryGroup.getMemory()->getSize() / width);
    setupTarget(*primitive);
    // A write is registered first, so the output register of the same edge still takes the old word. "New" data is
    // what the following cycle must see.
    primitive->setupMixedPortRdw(RDWBehavior::NEW_DATA);

    // The primitive has a single write side, so each pass would connect the same inputs. For a ROM
    // the loop does not run.
    for (const hlim::MemoryGroup::WritePort& wp : memoryGroup.getWritePorts()) {
        const bool writeFirst = wp.node->isOrderedBefore(rp.node);
        // A write ordered before the read would have to show its new word in the same cycle, when
        // the output register still takes the old one.
        TSVL_CHECK(!writeFirst);
        connectWriteSide(*primitive, wp.node);
    }
    connectReadSide(*primitive, rp);
    exportReadData(memoryGroup, primitive->getOutputBVec(ALTDPRAM::OUT_Q));
}

} // namespace tsvl::scl::arch::intel
