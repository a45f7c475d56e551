#include "tsvl/scl/arch/intel/eSRAM.h"

#include "tsvl/frontend/Clock.h"
#include "tsvl/hlim/Clock.h"
#include "tsvl/hlim/supportNodes/Node_MemPort.h"
#include "tsvl/hlim/supportNodes/Node_Memory.h"
#include "tsvl/postprocessing/MemoryGroup.h"

namespace tsvl::scl::arch::intel {

bool eSRAM::accepts(const hlim::MemoryGroup& memoryGroup) const {
    if (!IntelBlockram::accepts(memoryGroup) || memoryGroup.getWritePorts().empty())
        return false;
    const hlim::Clock* clock = memoryGroup.getWritePorts().front().node->getClocks()[0];
    return !(memoryGroup.getMemory()->hasDefinedPowerOnState() && clock->getRegAttribs().initializeMemory);
}

bool eSRAM::acceptsRetimed(const hlim::MemoryGroup& memoryGroup) const {
    const hlim::Node_MemPort* read = memoryGroup.getReadPorts().front().node;
    const hlim::Node_MemPort* write = memoryGroup.getWritePorts().front().node;
    return IntelBlockram::acceptsRetimed(memoryGroup) && !read->isOrderedBefore(write) && !write->isOrderedBefore(read);
}

BVec eSRAM::buildLaterRegister(const BVec& readData) const {
    return reg(readData);
}

} // namespace tsvl::scl::arch::intel
