#pragma once

#include "tsvl/scl/arch/xilinx/XilinxBlockram.h"

namespace tsvl::scl::arch::xilinx {

/// Builds a memory of RAMB36E2, and of RAMB18E2 where half a block is enough. Port A reads and port B writes; the
/// cascade ports are not used.
class BlockramUltrascale : public XilinxBlockram {
public:
    explicit BlockramUltrascale(const FPGADevice& device);

private:
    [[nodiscard]] bool splitIfTooLarge(hlim::NodeGroup* group, size_t depth, size_t width) const override;
    [[nodiscard]] BVec mapToPrimitive(const hlim::MemoryGroup& piece) const override;
};

} // namespace tsvl::scl::arch::xilinx
