/*
 * Runs the lowering steps on the memory group attached to the node group, then leaves the memory
 * for the export or swaps it for pins. Groups without a memory are declined, so their children get
 * offered instead.
 */
#include "tsvl/postprocessing/memory/Memory2VHDLPattern.h"

#include "tsvl/hlim/supportNodes/Node_Memory.h"
#include "tsvl/postprocessing/MemoryGroup.h"

namespace tsvl::hlim {

bool Memory2VHDLPattern::attemptApply(Circuit& circuit, NodeGroup* group) const {
    MemoryGroup* memoryGroup = MemoryGroup::of(group);
    if (!memoryGroup)
        return false;

    memoryGroup->runLoweringSteps(circuit);

    // Asked before the pins come in, as replaceWithIOPins lets go of the memory.
    const bool isExternal = memoryGroup->getMemory()->getType() == Node_Memory::MemType::EXTERNAL;
    group->getParent()->getProperties()["primitive"] = isExternal ? "io-pins" : "vhdl";
    if (isExternal)
        memoryGroup->replaceWithIOPins(circuit);
    return true;
}

} // namespace tsvl::hlim
