/*
 * Connects the memories of a design to the device's list of kinds. For each group that holds a
 * usable memory, it derives a request, lets the list select a kind and has that kind do the
 * mapping. Success is recorded on the parent group; a refusal is reported against the setting and
 * leaves the memory for other patterns.
 */
#include "tsvl/scl/arch/general/EmbeddedMemoryPattern.h"

#include "tsvl/frontend/Memory.h"
#include "tsvl/postprocessing/MemoryGroup.h"
#include "tsvl/scl/arch/general/FPGADevice.h"

namespace tsvl::scl::arch {

namespace {

/// The enclosing group comes first, since the read latency was chosen for the kind that it names.
hlim::NodeGroup* groupWithKindSetting(hlim::NodeGroup* memoryNodeGroup) {
    // The group of a memory must have a parent, which is used here without a check.
    hlim::NodeGroup* enclosing = memoryNodeGroup->getParent();
    return enclosing->config(EmbeddedMemoryList::KIND_SETTING).isDefined() ? enclosing : memoryNodeGroup;
}

/// A kind that the settings name but that cannot take the memory leaves it to the generic lowering.
void warnOfDeclinedKind(hlim::NodeGroup* settings, const hlim::MemoryGroup& memoryGroup, const EmbeddedMemory& kind,
                        const Decline& decline) {
    // The reason continues the sentence, so it brings its own comma: "cannot be built from M20K
    // blocks, as it holds a single word, and is left to the synthesis tool".
    settings->config(EmbeddedMemoryList::KIND_SETTING)
        .warnNoEffect("the memory in " + memoryGroup.getNodeGroup()->getParent()->getInstancePath() +
                      " cannot be built from " + kind.getDesc().memoryName + " blocks" + decline.reason +
                      ", and is left to the synthesis tool");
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
    // Selection and warning must use the same group, so that the warning points at the setting
    // that was followed.
    hlim::NodeGroup* settings = groupWithKindSetting(nodeGroup);
    const EmbeddedMemory* kind = m_targetDevice.getEmbeddedMemoryList().select(settings, request);
    if (!kind)
        return false;
    if (const std::optional<Decline> decline = kind->apply(nodeGroup)) {
        warnOfDeclinedKind(settings, *memoryGroup, *kind, *decline);
        return false;
    }

    // A successful mapping may have dropped the memory group, so from here on the code goes
    // through `nodeGroup` alone.
    utils::PropertyTree& properties = nodeGroup->getParent()->getProperties();
    properties["type"] = kind->getDesc().sizeCategory;
    properties["primitive"] = kind->getDesc().memoryName;
    return true;
}

} // namespace tsvl::scl::arch
