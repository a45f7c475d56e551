/*
 * Narrows the block memory mapping to what an eSRAM can do. Both checks ask the base class first
 * and add their own limits only if it has no objection.
 */
#include "tsvl/scl/arch/intel/eSRAM.h"

#include "tsvl/frontend/Clock.h"
#include "tsvl/hlim/Clock.h"
#include "tsvl/hlim/supportNodes/Node_MemPort.h"
#include "tsvl/hlim/supportNodes/Node_Memory.h"
#include "tsvl/postprocessing/MemoryGroup.h"

namespace tsvl::scl::arch::intel {

std::optional<Decline> eSRAM::declines(const hlim::MemoryGroup& memoryGroup) const {
    if (std::optional<Decline> decline = IntelBlockram::declines(memoryGroup))
        return decline;
    // This also guards the next step, as front() needs at least one write port.
    if (memoryGroup.getWritePorts().empty())
        return Decline{};
    const hlim::Clock* clock = memoryGroup.getWritePorts().front().node->getClocks()[0];
    // Defined contents matter only if the write clock's attributes ask for memory initialization;
    // either condition alone is acceptable.
    return declineUnless(
        !(memoryGroup.getMemory()->hasDefinedPowerOnState() && clock->getRegAttribs().initializeMemory));
}

std::optional<Decline> eSRAM::declinesRetimed(const hlim::MemoryGroup& memoryGroup) const {
    if (std::optional<Decline> decline = IntelBlockram::declinesRetimed(memoryGroup))
        return decline;
    const hlim::Node_MemPort* read = memoryGroup.getReadPorts().front().node;
    // Relies on declines turning down groups without a write port.
    const hlim::Node_MemPort* write = memoryGroup.getWritePorts().front().node;
    return declineUnless(!read->isOrderedBefore(write) && !write->isOrderedBefore(read));
}

BVec eSRAM::buildLaterRegister(const BVec& readData) const {
    return reg(readData);
}

} // namespace tsvl::scl::arch::intel
