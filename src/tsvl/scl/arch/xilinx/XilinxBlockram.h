#pragma once

#include "tsvl/scl/arch/xilinx/XilinxMemory.h"

namespace tsvl::scl::arch::xilinx {

/// Block RAM of any Xilinx family: its registered address is its one cycle of read latency.
class XilinxBlockram : public XilinxMemory {
protected:
    XilinxBlockram(const FPGADevice& device, std::string memoryName, uint64_t size, uint64_t addressBits)
        : XilinxMemory(device, {.memoryName = std::move(memoryName),
                                .size = size,
                                .sizeCategory = SizeCategory::MEDIUM,
                                .inputRegs = true,
                                .outputRegs = 0,
                                .addressBits = addressBits,
                                .maxBlocks = MAX_BLOCKS}) {}
};

} // namespace tsvl::scl::arch::xilinx
