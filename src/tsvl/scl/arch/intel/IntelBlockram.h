#pragma once

#include "tsvl/scl/arch/intel/IntelMemory.h"

namespace tsvl::scl::arch::intel {

/// Maps a memory onto an ALTSYNCRAM. Its address register stands in for the first read-latency register.
class IntelBlockram : public IntelMemory {
protected:
    using IntelMemory::IntelMemory;

    /// The read latency must cover the kind's own registers.
    [[nodiscard]] std::optional<Decline> declines(const hlim::MemoryGroup& memoryGroup) const override;

private:
    /// They reset to zero.
    [[nodiscard]] BVec buildLaterRegister(const BVec& readData) const override;
    void buildPrimitives(hlim::MemoryGroup& memoryGroup) const final;
};

class M9K : public IntelBlockram {
public:
    explicit M9K(const FPGADevice& device)
        : IntelBlockram(device, {.memoryName = "M9K",
                                 .size = 9216,
                                 .sizeCategory = SizeCategory::MEDIUM,
                                 .inputRegs = true,
                                 .outputRegs = 0,
                                 .addressBits = 13}) {}
};

class M20K : public IntelBlockram {
public:
    explicit M20K(const FPGADevice& device)
        : IntelBlockram(device, {.memoryName = "M20K",
                                 .size = 20480,
                                 .sizeCategory = SizeCategory::MEDIUM,
                                 .inputRegs = true,
                                 .outputRegs = 0,
                                 .addressBits = 14}) {}
};

} // namespace tsvl::scl::arch::intel
