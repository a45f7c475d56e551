#pragma once

#include "tsvl/frontend/tech/TechnologyCapabilities.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tsvl {
class BVec;
}

namespace tsvl::hlim {
class MemoryGroup;
}

namespace tsvl::scl::arch {

class FPGADevice;

struct EmbeddedMemoryDesc {
    /// What the setting "memory_block" and the property "primitive" call the kind.
    std::string memoryName;
    /// The bits in one block.
    uint64_t size = 0;
    MemoryCapabilities::SizeCategory sizeCategory = MemoryCapabilities::SizeCategory::SMALL;
    bool inputRegs = false;
    uint64_t outputRegs = 0;
    /// Of a block's deepest configuration.
    uint64_t addressBits = 0;
    /// How many blocks one memory may fill.
    uint64_t maxBlocks = UINT64_MAX;
};

/// Why a kind does not take a memory, as it goes on from "cannot be built from M20K blocks": empty where the rule that
/// declines it has nothing to add.
struct Decline {
    std::string reason;
};

/// None where `condition` holds, a decline without further reason where it does not.
[[nodiscard]] inline std::optional<Decline> declineUnless(bool condition) {
    return condition ? std::nullopt : std::optional<Decline>(Decline{});
}

/// One kind of memory that a device offers, and the way onto its primitives.
///
/// A mapping leaves the generic memory in the graph for the simulator and builds the primitives beside it, for the
/// export alone. `exportReadData` joins the two.
class EmbeddedMemory {
public:
    using SizeCategory = MemoryCapabilities::SizeCategory;

    EmbeddedMemory(const EmbeddedMemory&) = delete;
    virtual ~EmbeddedMemory() = default;

    [[nodiscard]] const EmbeddedMemoryDesc& getDesc() const { return m_desc; }
    /// The catalogue tries lower values first.
    [[nodiscard]] uint64_t priority() const;
    /// The registers that a memory of this kind needs.
    [[nodiscard]] MemoryCapabilities::Choice choiceFor(const MemoryCapabilities::Request& request) const;

    /// Maps the memory of `nodeGroup` and returns none, or says why it declines it. No kind takes an external memory,
    /// one of a single word, one with other than one read port and at most one write port, or one whose initial content
    /// no reset will write: the primitives carry none.
    [[nodiscard]] std::optional<Decline> apply(hlim::NodeGroup* nodeGroup) const;

protected:
    EmbeddedMemory(const FPGADevice& device, EmbeddedMemoryDesc desc);

    /// The kind's own conditions, asked while nothing has been changed yet: why it declines the memory, or none.
    [[nodiscard]] virtual std::optional<Decline> declines(const hlim::MemoryGroup& memoryGroup) const = 0;
    /// Those that need the read-latency registers and the final order of the ports. A memory that is declined here
    /// keeps its bypass logic and retiming, which the generic memory needs as well.
    [[nodiscard]] virtual std::optional<Decline> declinesRetimed(const hlim::MemoryGroup&) const { return {}; }
    /// Builds the primitives for a memory that has been through all lowering steps. May drop the memory group.
    virtual void buildPrimitives(hlim::MemoryGroup& memoryGroup) const = 0;

    /// Makes the exported design read `readData` where the simulation goes on reading the generic memory. It stands for
    /// the output of the first latency register; the later ones are built again here. Surplus high bits are dropped.
    void exportReadData(const hlim::MemoryGroup& memoryGroup, BVec readData) const;
    /// One of those later registers, on the current clock. A plain one, unless the kind asks for more.
    [[nodiscard]] virtual BVec buildLaterRegister(const BVec& readData) const;

    const FPGADevice& m_targetDevice;

private:
    EmbeddedMemoryDesc m_desc;
};

} // namespace tsvl::scl::arch
