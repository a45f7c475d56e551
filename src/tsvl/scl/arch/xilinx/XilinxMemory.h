#pragma once

#include "tsvl/postprocessing/MemoryGroup.h"
#include "tsvl/scl/arch/general/EmbeddedMemory.h"

namespace tsvl::scl::arch::xilinx {

/// What the Xilinx kinds share. Their primitives have a fixed size, so a memory is split until each piece fits one.
///
/// They decline a memory without read latency, with ports of several widths or on several clocks. A clock that is not
/// rising, and a latency register with a reset value or an enable, are errors.
class XilinxMemory : public EmbeddedMemory {
protected:
    using EmbeddedMemory::EmbeddedMemory;

    /// More than any device has. Each primitive is built and exported on its own, so a million would not fit the host.
    static constexpr uint64_t MAX_BLOCKS = 65536;

    /// Splits the memory of `group` once, or returns false if it fits one primitive.
    [[nodiscard]] virtual bool splitIfTooLarge(hlim::NodeGroup* group, size_t depth, size_t width) const = 0;
    /// Builds the primitive for a piece in the current group. Returns the read data as it is behind the first latency
    /// register, possibly with surplus bits on top.
    [[nodiscard]] virtual BVec mapToPrimitive(const hlim::MemoryGroup& piece) const = 0;

    /// How many primitives in their deepest form hold that many words.
    [[nodiscard]] size_t countBlocksInDepth(size_t depth) const;
    static void splitAtHighestAddressBit(hlim::NodeGroup* group, size_t depth);

    /// Any other clock than the rising one of the primitives is an error.
    [[nodiscard]] static hlim::Clock* risingReadClock(const hlim::MemoryGroup::ReadPort& rp);
    [[nodiscard]] static hlim::Clock* risingWriteClock(const hlim::MemoryGroup::WritePort& wp);

private:
    [[nodiscard]] std::optional<Decline> declines(const hlim::MemoryGroup& memoryGroup) const final;
    void buildPrimitives(hlim::MemoryGroup& memoryGroup) const final;
    [[nodiscard]] BVec buildLaterRegister(const BVec& readData) const final;

    void mapRecursively(hlim::NodeGroup* group) const;
    void mapPiece(const hlim::MemoryGroup& piece) const;
};

} // namespace tsvl::scl::arch::xilinx
