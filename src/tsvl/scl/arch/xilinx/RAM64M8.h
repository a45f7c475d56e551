#pragma once

#include "tsvl/scl/arch/general/VendorPrimitive.h"

namespace tsvl::scl::arch::xilinx {

/// Eight LUT RAMs of 64 bits. The eighth gives its address to all writes, which leaves seven bits for a word that is
/// read elsewhere. Clock slot 0 is the write clock.
class RAM64M8 : public VendorPrimitive {
public:
    static constexpr size_t ADDRESS_BITS = 6;
    static constexpr size_t DATA_BITS = 7;

    RAM64M8();

    /// Returns the read data, which follows its address without a clock.
    [[nodiscard]] BVec connectPorts(const BVec& wrAddr, const BVec& wrData, const Bit& wrEnable, const BVec& rdAddr);

    [[nodiscard]] std::unique_ptr<BaseNode> cloneUnconnected() const override { return cloneAs<RAM64M8>(); }
};

} // namespace tsvl::scl::arch::xilinx
