#include "tsvl/scl/arch/general/EmbeddedMemoryPattern.h"

#include "tsvl/frontend/Memory.h"
#include "tsvl/hlim/Clock.h"
#include "tsvl/hlim/coreNodes/Node_Register.h"
#include "tsvl/hlim/supportNodes/Node_MemPort.h"
#include "tsvl/postprocessing/MemoryGroup.h"
#include "tsvl/scl/arch/general/FPGADevice.h"

namespace tsvl::scl::arch {

namespace {

/// The enclosing group comes first, since the read latency was chosen for the kind that it names.
hlim::NodeGroup* groupWithKindSetting(hlim::NodeGroup* memoryNodeGroup) {
    hlim::NodeGroup* enclosing = memoryNodeGroup->getParent();
    return enclosing->config(EmbeddedMemoryList::KIND_SETTING).isDefined() ? enclosing : memoryNodeGroup;
}

bool hasFallingEdge(const hlim::MemoryGroup& memoryGroup) {
    const auto isFalling = [](const hlim::Clock* clock) {
        return clock->getTriggerEvent() != hlim::Clock::TriggerEvent::RISING;
    };
    for (const hlim::MemoryGroup::WritePort& wp : memoryGroup.getWritePorts())
        if (isFalling(wp.node->getClocks()[0]))
            return true;
    for (const hlim::MemoryGroup::ReadPort& rp : memoryGroup.getReadPorts())
        for (const hlim::Node_Register* reg : rp.dedicatedReadLatencyRegisters)
            if (isFalling(reg->getClocks()[0]))
                return true;
    return false;
}

/// A kind that the settings name but that cannot take the memory leaves it to the generic lowering.
void warnOfDeclinedKind(hlim::NodeGroup* settings, const hlim::MemoryGroup& memoryGroup, const EmbeddedMemory& kind) {
    const std::string& name = kind.getDesc().memoryName;
    std::string reason = "the memory in " + memoryGroup.getNodeGroup()->getParent()->getInstancePath() +
                         " cannot be built from " + name + " blocks";
    if (const hlim::Node_Memory* memory = memoryGroup.getMemory(); memory->getSize() <= memory->getMaxPortWidth())
        reason += ", as it holds a single word";
    else if (hasFallingEdge(memoryGroup))
        reason += " on a clock that is not active on the rising edge alone";
    settings->config(EmbeddedMemoryList::KIND_SETTING).warnNoEffect(reason + ", and is left to the synthesis tool");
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
    hlim::NodeGroup* settings = groupWithKindSetting(nodeGroup);
    const EmbeddedMemory* kind = m_targetDevice.getEmbeddedMemoryList().select(settings, request);
    if (!kind)
        return false;
    if (!kind->apply(nodeGroup)) {
        warnOfDeclinedKind(settings, *memoryGroup, *kind);
        return false;
    }

    utils::PropertyTree& properties = nodeGroup->getParent()->getProperties();
    properties["type"] = kind->getDesc().sizeCategory;
    properties["primitive"] = kind->getDesc().memoryName;
    return true;
}

} // namespace tsvl::scl::arch
