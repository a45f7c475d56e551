#pragma once

#include "tsvl/scl/arch/xilinx/XilinxMemory.h"

namespace tsvl::scl::arch::xilinx {

/// Distributed memory, built of RAM64M8 and RAM256X1D. A memory without a write port is an error.
class XilinxLutram : public XilinxMemory {
public:
    explicit XilinxLutram(const FPGADevice& device);

private:
    [[nodiscard]] bool splitIfTooLarge(hlim::NodeGroup* group, size_t depth, size_t width) const override;
    [[nodiscard]] BVec mapToPrimitive(const hlim::MemoryGroup& piece) const override;

    /// Whether a memory of that depth is built of RAM256X1D rather than of RAM64M8.
    [[nodiscard]] bool usesSingleBitPrimitive(size_t depth) const;
};

class Lutram7Series : public XilinxLutram {
public:
    using XilinxLutram::XilinxLutram;
};

class LutramUltrascale : public XilinxLutram {
public:
    using XilinxLutram::XilinxLutram;
};

} // namespace tsvl::scl::arch::xilinx
