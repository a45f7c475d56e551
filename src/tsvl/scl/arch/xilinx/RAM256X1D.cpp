/*
 * Wires one RAM256X1D to write at one address and read at another: A takes the write address, DPRA
 * the read address, and the data comes back on DPO. The clock is not connected here, so the caller
 * attaches it to slot 0.
 */
#include "tsvl/scl/arch/xilinx/RAM256X1D.h"

#include "tsvl/scl/arch/xilinx/Unisim.h"
#include "tsvl/utils/Exceptions.h"

namespace tsvl::scl::arch::xilinx {

namespace {

using enum PrimitivePort::Kind;

// The values index INPUTS and OUTPUTS, so enums and tables must keep the same order.
enum Input : size_t { D, A, DPRA, WE };
enum Output : size_t { SPO, DPO };

constexpr PrimitivePort INPUTS[]{{"D"}, {"A", VECTOR}, {"DPRA", VECTOR}, {"WE"}};
constexpr PrimitivePort OUTPUTS[]{{"SPO"}, {"DPO"}};
constexpr std::string_view CLOCKS[]{"WCLK"};
constexpr PrimitiveDesc DESC{"RAM256X1D", "RAM256X1D", UNISIM_LIBRARY, UNISIM_PACKAGE, INPUTS, OUTPUTS, CLOCKS};

} // namespace

RAM256X1D::RAM256X1D() : VendorPrimitive(DESC) {}

Bit RAM256X1D::connectPorts(const BVec& wrAddr, const Bit& wrData, const Bit& wrEnable, const BVec& rdAddr) {
    TSVL_CHECK(wrAddr.size() == 8);
    TSVL_CHECK(rdAddr.size() == 8);

    connectInput(A, wrAddr);
    connectInput(D, wrData);
    connectInput(WE, wrEnable);
    connectInput(DPRA, rdAddr);
    return getOutputBit(DPO);
}

} // namespace tsvl::scl::arch::xilinx
