/*
 * Wraps each memory of the circuit in a node group of its own and attaches a MemoryGroup that
 * knows its ports.
 */
#include "tsvl/postprocessing/memory/MemoryDetection.h"

#include "tsvl/hlim/Circuit.h"
#include "tsvl/hlim/supportNodes/Node_Memory.h"
#include "tsvl/postprocessing/MemoryGroup.h"
#include "tsvl/utils/Exceptions.h"

namespace tsvl::hlim {

void detectMemories(Circuit& circuit) {
    for (const auto& node : circuit.getNodes())
        if (auto* memory = nodeCast<Node_Memory>(node.get()))
            getOrCreateMemoryGroup(circuit, memory);
}

MemoryGroup* getOrCreateMemoryGroup(Circuit&, Node_Memory* memory) {
    // After the first call the memory sits in the group that carries the MemoryGroup, so calling
    // again creates nothing.
    if (MemoryGroup* existing = MemoryGroup::of(memory->getGroup()))
        return existing;
    TSVL_CHECK(memory->getGroup() != nullptr);
    // A memory directly inside a group with meta information of another kind is refused.
    TSVL_CHECK(memory->getGroup()->getMetaInfo() == nullptr);

    // The new group hangs below the memory's current one, so it has to be created before the
    // memory moves.
    NodeGroup* nodeGroup = memory->getGroup()->addChildNodeGroup(NodeGroup::ENTITY);
    nodeGroup->recordStackTrace();
    nodeGroup->setName("physical_memory");
    memory->moveToGroup(nodeGroup);

    auto* memoryGroup = nodeGroup->createMetaInfo<MemoryGroup>(nodeGroup);
    memoryGroup->gatherPorts(memory);
    return memoryGroup;
}

} // namespace tsvl::hlim
