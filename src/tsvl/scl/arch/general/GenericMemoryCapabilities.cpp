/*
 * Answers a memory request by letting the device's list pick a kind of embedded memory, and turns
 * a missing kind or a need for too many blocks into a design error before that kind states its
 * choice.
 */
#include "tsvl/scl/arch/general/GenericMemoryCapabilities.h"

#include "tsvl/hlim/NodeGroup.h"
#include "tsvl/scl/arch/general/FPGADevice.h"
#include "tsvl/utils/Exceptions.h"

namespace tsvl::scl::arch {

MemoryCapabilities::Choice GenericMemoryCapabilities::select(hlim::NodeGroup* group, const Request& request) const {
    const EmbeddedMemory* memChoice = m_targetDevice.getEmbeddedMemoryList().select(group, request);
    // Read only for the error below: a configured type puts its own place in front of the message.
    // Otherwise the origin of the custom composition goes there, which is empty for other devices.
    const utils::YamlConfigTree type = group->config("type");
    TSVL_DESIGN_CHECK(
        memChoice != nullptr,
        (type.isDefined() ? type.placePrefix() : m_targetDevice.getCompositionOrigin()) +
            "No suitable memory configuration could be found. Usually this means that the memory was "
            "restricted to a single size category that doesn't exist on the target device. Check the type of " +
            group->getInstancePath() + ", and a custom_composition.");

    const EmbeddedMemoryDesc& desc = memChoice->getDesc();
    TSVL_DESIGN_CHECK(request.size / desc.size <= desc.maxBlocks,
                      "The " + std::to_string(request.size) + " bits of " + group->getInstancePath() +
                          " need more than " + std::to_string(desc.maxBlocks) + " blocks of " + desc.memoryName +
                          ". Make the memory smaller or EXTERNAL, or choose another device.");
    return memChoice->choiceFor(request);
}

} // namespace tsvl::scl::arch
