/*
 * Builds an ALTSYNCRAM for a memory group: as a ROM on port A if nothing writes, else with the
 * write on port A and the read on port B. The order of the two memory ports decides what a read
 * returns when it meets a write. Everything is driven from clock slot 0, which relies on the
 * single clock that IntelMemory::declinesRetimed demands.
 */
#include "tsvl/scl/arch/intel/IntelBlockram.h"

#include "tsvl/frontend/Clock.h"
#include "tsvl/frontend/Constant.h"
#include "tsvl/frontend/DesignScope.h"
#include "tsvl/hlim/supportNodes/Node_MemPort.h"
#include "tsvl/hlim/supportNodes/Node_Memory.h"
#include "tsvl/scl/arch/general/MemorySignals.h"
#include "tsvl/scl/arch/intel/ALTSYNCRAM.h"

namespace tsvl::scl::arch::intel {

namespace {

// The other flags keep their defaults: no output register, no clears, and both ports on clock slot
// 0.
constexpr ALTSYNCRAM::PortSetup REGISTERED_INPUTS{.inputRegs = true};

// A read ordered before the write must see the old word, one ordered after it the new word.
// Without an order either result is fine, which leaves the choice to the vendor's tool.
RDWBehavior behaviorFromOrder(const hlim::Node_MemPort* read, const hlim::Node_MemPort* write) {
    if (read->isOrderedBefore(write))
        return RDWBehavior::OLD_DATA;
    return write->isOrderedBefore(read) ? RDWBehavior::NEW_DATA : RDWBehavior::DONT_CARE;
}

/// Both return the read data.
BVec connectAsRom(ALTSYNCRAM& primitive, hlim::Node_MemPort* read) {
    primitive.setupROM();
    // There is no write that a read could meet.
    primitive.setupMixedPortRdw(RDWBehavior::DONT_CARE);
    primitive.setupPortA(read->getBitWidth(), REGISTERED_INPUTS);
    primitive.connectInput(ALTSYNCRAM::IN_ADDRESS_A, addressSignal(read));
    return primitive.getOutputBVec(ALTSYNCRAM::OUT_Q_A);
}

BVec connectAsRam(ALTSYNCRAM& primitive, hlim::Node_MemPort* read, hlim::Node_MemPort* write) {
    primitive.setupSimpleDualPort();
    primitive.setupMixedPortRdw(behaviorFromOrder(read, write));

    // The port is set up before its data is connected, since the data check compares with the
    // width set here.
    primitive.setupPortA(write->getBitWidth(), REGISTERED_INPUTS);
    primitive.connectInput(ALTSYNCRAM::IN_DATA_A, writeDataSignal(write));
    primitive.connectInput(ALTSYNCRAM::IN_ADDRESS_A, addressSignal(write));
    primitive.connectInput(ALTSYNCRAM::IN_WREN_A, enableSignal(write));

    primitive.setupPortB(read->getBitWidth(), REGISTERED_INPUTS);
    primitive.connectInput(ALTSYNCRAM::IN_ADDRESS_B, addressSignal(read));
    return primitive.getOutputBVec(ALTSYNCRAM::OUT_Q_B);
}

} // namespace

std::optional<Decline> IntelBlockram::declines(const hlim::MemoryGroup& memoryGroup) const {
    // One register more than the kind's own is needed, for the address register: with outputRegs 0
    // a latency of 1 is enough, with 8 it takes 9.
    return declineUnless(memoryGroup.getMemory()->getRequiredReadLatency() > getDesc().outputRegs);
}

BVec IntelBlockram::buildLaterRegister(const BVec& readData) const {
    return reg(readData, constBVec(0, readData.getWidth()));
}

void IntelBlockram::buildPrimitives(hlim::MemoryGroup& memoryGroup) const {
    const hlim::MemoryGroup::ReadPort& rp = memoryGroup.getReadPorts().front();
    const auto& writePorts = memoryGroup.getWritePorts();

    // The size is passed in bits; each port divides it by its own width.
    auto* primitive = DesignScope::createNode<ALTSYNCRAM>(memoryGroup.getMemory()->getSize());
    setupTarget(*primitive);
    // Only slot 0 gets a clock, because neither port setup asks for dualClock.
    primitive->attachClock(readClockOf(rp), 0);
    exportReadData(memoryGroup, writePorts.empty() ? connectAsRom(*primitive, rp.node)
                                                   : connectAsRam(*primitive, rp.node, writePorts.front().node));
}

} // namespace tsvl::scl::arch::intel
