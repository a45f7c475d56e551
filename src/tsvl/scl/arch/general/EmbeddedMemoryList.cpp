/*
 * Keeps a device's memory kinds sorted and picks one for a given memory. A kind named in the
 * settings wins outright, and an unknown name is a design error; otherwise the sorted order
 * decides among the kinds that are deep enough.
 */
#include "tsvl/scl/arch/general/EmbeddedMemoryList.h"

#include "tsvl/hlim/NodeGroup.h"
#include "tsvl/utils/Exceptions.h"
#include "tsvl/utils/Text.h"

#include <algorithm>

namespace tsvl::scl::arch {

void EmbeddedMemoryList::add(std::unique_ptr<EmbeddedMemory> memory) {
    // The upper bound puts a newcomer behind those of equal priority, which preserves the order of
    // addition.
    const auto place = std::ranges::upper_bound(m_embeddedMemories, memory->priority(), {}, &EmbeddedMemory::priority);
    m_embeddedMemories.insert(place, std::move(memory));
}

const EmbeddedMemory* EmbeddedMemoryList::select(hlim::NodeGroup* group,
                                                 const MemoryCapabilities::Request& request) const {
    const utils::YamlConfigTree setting = group->config(KIND_SETTING);
    return setting.isDefined() ? selectByName(setting) : selectByDepth(request);
}

const EmbeddedMemory* EmbeddedMemoryList::selectByName(const utils::YamlConfigTree& setting) const {
    const std::string name = setting.as<std::string>();
    const auto named =
        std::ranges::find(m_embeddedMemories, name, [](const auto& kind) { return kind->getDesc().memoryName; });
    const EmbeddedMemory* memChoice = named == m_embeddedMemories.end() ? nullptr : named->get();
    TSVL_DESIGN_CHECK(memChoice != nullptr, setting.placePrefix() + "The specified memory_block " +
                                                utils::printable(name) +
                                                " is unknown or not available for the targeted device!");
    return memChoice;
}

// With kinds of 5, 9 and 14 address bits in this order, a depth of 400 takes the second, as 512
// words suffice. A depth of 20,000 exceeds them all and takes the third, with 16,384 words.
const EmbeddedMemory* EmbeddedMemoryList::selectByDepth(const MemoryCapabilities::Request& request) const {
    const EmbeddedMemory* deepest = nullptr;
    for (const auto& kind : m_embeddedMemories) {
        const EmbeddedMemoryDesc& desc = kind->getDesc();
        if (!request.allows(desc.sizeCategory))
            continue;
        if ((uint64_t{1} << desc.addressBits) >= request.maxDepth)
            return kind.get();
        // The strict comparison leaves the earlier kind in place when two are equally deep.
        if (!deepest || desc.addressBits > deepest->getDesc().addressBits)
            deepest = kind.get();
    }
    return deepest;
}

} // namespace tsvl::scl::arch
