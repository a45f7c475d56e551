/*
 * Holds the checks and setup common to the Intel memory kinds. The check gathers the clocks of all
 * write ports and of the first read port's latency registers, then turns the group down unless
 * they are one rising-edge clock and the registers are plain.
 */
#include "tsvl/scl/arch/intel/IntelMemory.h"

#include "tsvl/hlim/Clock.h"
#include "tsvl/hlim/coreNodes/Node_Register.h"
#include "tsvl/hlim/supportNodes/Node_MemPort.h"
#include "tsvl/postprocessing/MemoryGroup.h"
#include "tsvl/scl/arch/general/FPGADevice.h"
#include "tsvl/scl/arch/intel/MemoryPrimitive.h"

#include <algorithm>

namespace tsvl::scl::arch::intel {

std::optional<Decline> IntelMemory::declinesRetimed(const hlim::MemoryGroup& memoryGroup) const {
    std::vector<const hlim::Clock*> clocks;
    for (const hlim::MemoryGroup::WritePort& wp : memoryGroup.getWritePorts())
        clocks.push_back(wp.node->getClocks()[0]);
    bool plainRegisters = true;
    for (const hlim::Node_Register* reg : memoryGroup.getReadPorts().front().dedicatedReadLatencyRegisters) {
        // One register with a reset value or an enable is enough to clear the flag for good. Its
        // clock is still collected, so that the edge check sees it.
        plainRegisters &= !reg->getNonSignalDriver(hlim::Node_Register::RESET_VALUE).node && !reg->hasEnable();
        clocks.push_back(reg->getClocks()[0]);
    }
    // The edge is what a user can mend in the settings, so it is named before the rest.
    const auto isRising = [](const hlim::Clock* clock) {
        return clock->getTriggerEvent() == hlim::Clock::TriggerEvent::RISING;
    };
    if (!std::ranges::all_of(clocks, isRising))
        return Decline{" on a clock that is not active on the rising edge alone"};
    // Clocks are compared by identity, so two separate clock objects count as different even if
    // they are alike. With no clocks at all, all_of is true without calling the lambda, and
    // front() is not reached on an empty list.
    const bool oneClock =
        std::ranges::all_of(clocks, [&](const hlim::Clock* clock) { return clock == clocks.front(); });
    return declineUnless(plainRegisters && oneClock);
}

void IntelMemory::setupTarget(MemoryPrimitive& primitive) const {
    // The kind's memory name, such as "M20K", is also the block type given to the primitive.
    primitive.setupRamType(getDesc().memoryName);
    primitive.setupDeviceFamily(m_targetDevice.getFamily());
}

} // namespace tsvl::scl::arch::intel
