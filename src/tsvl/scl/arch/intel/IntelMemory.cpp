#include "tsvl/scl/arch/intel/IntelMemory.h"

#include "tsvl/hlim/Clock.h"
#include "tsvl/hlim/coreNodes/Node_Register.h"
#include "tsvl/hlim/supportNodes/Node_MemPort.h"
#include "tsvl/postprocessing/MemoryGroup.h"
#include "tsvl/scl/arch/general/FPGADevice.h"
#include "tsvl/scl/arch/intel/MemoryPrimitive.h"

#include <algorithm>

namespace tsvl::scl::arch::intel {

bool IntelMemory::acceptsRetimed(const hlim::MemoryGroup& memoryGroup) const {
    std::vector<const hlim::Clock*> clocks;
    for (const hlim::MemoryGroup::WritePort& wp : memoryGroup.getWritePorts())
        clocks.push_back(wp.node->getClocks()[0]);
    for (const hlim::Node_Register* reg : memoryGroup.getReadPorts().front().dedicatedReadLatencyRegisters) {
        if (reg->getNonSignalDriver(hlim::Node_Register::RESET_VALUE).node || reg->hasEnable())
            return false;
        clocks.push_back(reg->getClocks()[0]);
    }
    return std::ranges::all_of(clocks, [&](const hlim::Clock* clock) {
        return clock == clocks.front() && clock->getTriggerEvent() == hlim::Clock::TriggerEvent::RISING;
    });
}

void IntelMemory::setupTarget(MemoryPrimitive& primitive) const {
    primitive.setupRamType(getDesc().memoryName);
    primitive.setupDeviceFamily(m_targetDevice.getFamily());
}

} // namespace tsvl::scl::arch::intel
