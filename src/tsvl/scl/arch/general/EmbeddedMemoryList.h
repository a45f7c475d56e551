#pragma once

#include "tsvl/hlim/supportNodes/Node_Memory.h"
#include "tsvl/scl/arch/general/EmbeddedMemory.h"

#include <memory>
#include <string_view>
#include <vector>

namespace tsvl::scl::arch {

/// The kinds of memory of one device, by priority and then in the order of addition.
class EmbeddedMemoryList {
public:
    /// The instance setting that names a memory's kind.
    static constexpr std::string_view KIND_SETTING = hlim::Node_Memory::KIND_SETTING;

    void add(std::unique_ptr<EmbeddedMemory> memory);

    /// The kind that the settings of `group` name, whatever the request. Otherwise, of the allowed size categories,
    /// the first kind that is deep enough, or else the deepest; null if there is none.
    [[nodiscard]] const EmbeddedMemory* select(hlim::NodeGroup* group,
                                               const MemoryCapabilities::Request& request) const;

    [[nodiscard]] const std::vector<std::unique_ptr<EmbeddedMemory>>& getMemories() const { return m_embeddedMemories; }

private:
    [[nodiscard]] const EmbeddedMemory* selectByName(const utils::YamlConfigTree& setting) const;
    [[nodiscard]] const EmbeddedMemory* selectByDepth(const MemoryCapabilities::Request& request) const;

    std::vector<std::unique_ptr<EmbeddedMemory>> m_embeddedMemories;
};

} // namespace tsvl::scl::arch
