#pragma once

#include "tsvl/scl/arch/intel/IntelMemory.h"

namespace tsvl::scl::arch::intel {

/// Maps a small memory onto an ALTDPRAM, whose output register is the memory's one read-latency register.
class MLAB : public IntelMemory {
public:
    explicit MLAB(const FPGADevice& device)
        : IntelMemory(device, {.memoryName = "MLAB",
                               .size = 640,
                               .sizeCategory = SizeCategory::SMALL,
                               .inputRegs = false,
                               .outputRegs = 1,
                               .addressBits = 8}) {}

private:
    /// Only a ROM can do without the register.
    [[nodiscard]] std::optional<Decline> declines(const hlim::MemoryGroup& memoryGroup) const override;
    void buildPrimitives(hlim::MemoryGroup& memoryGroup) const override;
};

} // namespace tsvl::scl::arch::intel
