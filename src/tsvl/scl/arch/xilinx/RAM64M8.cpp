/*
 * Wires a RAM64M8 as a memory of 64 words of seven bits with separate write and read addresses.
 * Each of the LUT RAMs A to G gets one data bit and the read address, while H gets the write
 * address. The caller attaches the write clock.
 */
#include "tsvl/scl/arch/xilinx/RAM64M8.h"

#include "tsvl/frontend/Pack.h"
#include "tsvl/scl/arch/xilinx/Unisim.h"
#include "tsvl/utils/Exceptions.h"

#include <array>

namespace tsvl::scl::arch::xilinx {

namespace {

using enum PrimitivePort::Kind;

// Only the ends of each run are named. DIA + i and ADDRA + i reach the lines between them, so
// INPUTS must keep this order.
enum Input : size_t { DIA = 0, DIH = 7, ADDRA = 8, ADDRH = 15, WE = 16 };

constexpr PrimitivePort INPUTS[] = {
    {"DIA"},
    {"DIB"},
    {"DIC"},
    {"DID"},
    {"DIE"},
    {"DIF"},
    {"DIG"},
    {"DIH"},
    {"ADDRA", VECTOR},
    {"ADDRB", VECTOR},
    {"ADDRC", VECTOR},
    {"ADDRD", VECTOR},
    {"ADDRE", VECTOR},
    {"ADDRF", VECTOR},
    {"ADDRG", VECTOR},
    {"ADDRH", VECTOR},
    {"WE"},
};
constexpr PrimitivePort OUTPUTS[]{{"DOA"}, {"DOB"}, {"DOC"}, {"DOD"}, {"DOE"}, {"DOF"}, {"DOG"}, {"DOH"}};
constexpr std::string_view CLOCKS[]{"WCLK"};
constexpr PrimitiveDesc DESC{"RAM64M8", "RAM64M8", UNISIM_LIBRARY, UNISIM_PACKAGE, INPUTS, OUTPUTS, CLOCKS};

} // namespace

RAM64M8::RAM64M8() : VendorPrimitive(DESC) {}

BVec RAM64M8::connectPorts(const BVec& wrAddr, const BVec& wrData, const Bit& wrEnable, const BVec& rdAddr) {
    TSVL_CHECK(wrAddr.size() == 6);
    TSVL_CHECK(wrData.size() == 7);
    TSVL_CHECK(rdAddr.size() == 6);

    // H stores no bit of the word, so its data input is tied to 0 and its output is not read.
    connectInput(DIH, Bit('0'));
    connectInput(ADDRH, wrAddr);
    connectInput(WE, wrEnable);

    std::array<Bit, DATA_BITS> rdData;
    for (size_t i = 0; i < DATA_BITS; ++i) {
        connectInput(DIA + i, wrData[i]);
        connectInput(ADDRA + i, rdAddr);
        rdData[i] = getOutputBit(i);
    }
    return pack(rdData);
}

} // namespace tsvl::scl::arch::xilinx
