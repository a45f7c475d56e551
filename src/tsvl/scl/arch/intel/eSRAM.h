#pragma once

#include "tsvl/scl/arch/intel/IntelBlockram.h"

namespace tsvl::scl::arch::intel {

/// The large, deeply pipelined block memory.
class eSRAM : public IntelBlockram {
public:
    explicit eSRAM(const FPGADevice& device)
        : IntelBlockram(device, {.memoryName = "eSRAM",
                                 .size = 2097152,
                                 .sizeCategory = SizeCategory::LARGE,
                                 .inputRegs = true,
                                 .outputRegs = 8,
                                 .addressBits = 15}) {}

private:
    /// It is no ROM, and has no content at power-on.
    [[nodiscard]] std::optional<Decline> declines(const hlim::MemoryGroup& memoryGroup) const override;
    /// A read that meets a write returns anything, so the ports must have no order.
    [[nodiscard]] std::optional<Decline> declinesRetimed(const hlim::MemoryGroup& memoryGroup) const override;
    /// Unlike those of the other block memories, they have no reset value.
    [[nodiscard]] BVec buildLaterRegister(const BVec& readData) const override;
};

} // namespace tsvl::scl::arch::intel
