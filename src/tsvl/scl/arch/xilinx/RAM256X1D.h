#pragma once

#include "tsvl/scl/arch/general/VendorPrimitive.h"

namespace tsvl::scl::arch::xilinx {

/// A LUT RAM of 256 single bits with a second read address. Clock slot 0 is the write clock.
class RAM256X1D : public VendorPrimitive {
public:
    static constexpr size_t ADDRESS_BITS = 8;

    RAM256X1D();

    /// Returns the read data, which follows its address without a clock.
    [[nodiscard]] Bit connectPorts(const BVec& wrAddr, const Bit& wrData, const Bit& wrEnable, const BVec& rdAddr);

    [[nodiscard]] std::unique_ptr<BaseNode> cloneUnconnected() const override { return cloneAs<RAM256X1D>(); }
};

} // namespace tsvl::scl::arch::xilinx
