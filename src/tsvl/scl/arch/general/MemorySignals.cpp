/*
 * Fetches the signals that drive a lowered memory port, so that primitives beside the memory can
 * be wired to the same address, data, enable and clock.
 */
#include "tsvl/scl/arch/general/MemorySignals.h"

#include "tsvl/frontend/Constant.h"
#include "tsvl/frontend/GraphTools.h"
#include "tsvl/hlim/coreNodes/Node_Register.h"
#include "tsvl/postprocessing/memory/PortWiring.h"

namespace tsvl::scl::arch {

using Inputs = hlim::Node_MemPort::Inputs;

BVec addressSignal(hlim::Node_MemPort* port) {
    const size_t addressBits = port->getExpectedAddressBits();
    if (addressBits == 0)
        return constBVec(0, 0_b);
    const BVec address = getBVecBefore({port, Inputs::address});
    // A wider driver loses its top bits: where nine bits are expected, a ten-bit address gives
    // bits 0 to 8.
    return address(0, addressBits);
}

BVec writeDataSignal(hlim::Node_MemPort* port) {
    return getBVecBefore({port, Inputs::wrData});
}

Bit enableSignal(hlim::Node_MemPort* port) {
    const hlim::NodePort enable = port->isWritePort() ? hlim::writeEnableOf(port) : hlim::readEnableOf(port);
    return enable.node ? Bit(SignalReadPort(enable)) : Bit('1');
}

hlim::Clock* readClockOf(const hlim::MemoryGroup::ReadPort& rp) {
    return rp.dedicatedReadLatencyRegisters.front()->getClocks()[0];
}

BVec zextTo(const BVec& value, BitWidth width) {
    TSVL_CHECK(value.size() <= width.bits());
    // `zext` takes the number of bits to add, not the final width: 5 bits for a port of 8 ask for
    // 3 more.
    return zext(value, BitWidth(width.bits() - value.size()));
}

} // namespace tsvl::scl::arch
