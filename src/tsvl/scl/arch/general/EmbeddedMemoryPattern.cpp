#include "tsvl/scl/arch/general/EmbeddedMemoryPattern.h"

#include "tsvl/frontend/Memory.h"
#include "tsvl/postprocessing/MemoryGroup.h"
#include "tsvl/scl/arch/general/FPGADevice.h"

namespace tsvl::scl::arch {

namespace {

/// The enclosing group comes first, since the read latency was chosen for the kind that it names.
hlim::NodeGroup* groupWithKindSetting(hlim::NodeGroup* memoryNodeGroup) {
    hlim::NodeGroup* enclosing = memoryNodeGroup->getParent();
    return enclosing->config(EmbeddedMemoryList::KIND_SETTING).isDefined() ? enclosing : memoryNodeGroup;
}

} // namespace

bool EmbeddedMemoryPattern::scopedAttemptApply(hlim::NodeGroup* nodeGroup) const {
    const hlim::MemoryGroup* memoryGroup = hlim::MemoryGroup::of(nodeGroup);
    const hlim::Node_Memory* memory = memoryGroup ? memoryGroup->getMemory() : nullptr;
    if (!memory || memory->getType() == MemType::EXTERNAL || memory->getPorts().empty())
        return false;

    const MemoryCapabilities::Request request{.size = memory->getSize(),
                                              .maxDepth = memory->getMaxDepth(),
                                              .sizeCategory = allowedSizeCategories(memory->getType())};
    const EmbeddedMemory* kind =
        m_targetDevice.getEmbeddedMemoryList().select(groupWithKindSetting(nodeGroup), request);
    if (!kind || !kind->apply(nodeGroup))
        return false;

    utils::PropertyTree& properties = nodeGroup->getParent()->getProperties();
    properties["type"] = kind->getDesc().sizeCategory;
    properties["primitive"] = kind->getDesc().memoryName;
    return true;
}

} // namespace tsvl::scl::arch
