/*
 * Models a RAMB18E2 or RAMB36E2 as a node and translates words of a port's width to the
 * primitive's address, data and parity lines. setupPortA and setupPortB write the generics and
 * also store the widths, which connectAddress and the checks for the widest ports read later, so a
 * port is set up before its signals are connected. defaultInputs has to run before the real
 * connections, since it would otherwise overwrite them. connectWriteData and getReadData take the
 * width from their arguments and check it against the block's size and the stored setup.
 */
#include "tsvl/scl/arch/xilinx/RAMBxE2.h"

#include "tsvl/frontend/Constant.h"
#include "tsvl/frontend/Pack.h"
#include "tsvl/scl/arch/general/MemorySignals.h"
#include "tsvl/scl/arch/xilinx/Unisim.h"

#include <algorithm>
#include <array>

namespace tsvl::scl::arch::xilinx {

namespace {

using enum PrimitivePort::Kind;

// The order must match RAMBxE2::Input, whose values serve as indices into this table.
constexpr PrimitivePort INPUTS[RAMBxE2::NUM_INPUTS] = {
    {"ADDRARDADDR", VECTOR},
    {"ADDRBWRADDR", VECTOR},
    {"ADDRENA"},
    {"ADDRENB"},
    {"CASDIMUXA"},
    {"CASDIMUXB"},
    {"CASDINA", VECTOR},
    {"CASDINB", VECTOR},
    {"CASDINPA", VECTOR},
    {"CASDINPB", VECTOR},
    {"CASDOMUXA"},
    {"CASDOMUXB"},
    {"CASDOMUXEN_A"},
    {"CASDOMUXEN_B"},
    {"CASOREGIMUXA"},
    {"CASOREGIMUXB"},
    {"CASOREGIMUXEN_A"},
    {"CASOREGIMUXEN_B"},
    {"DINADIN", VECTOR},
    {"DINBDIN", VECTOR},
    {"DINPADINP", VECTOR},
    {"DINPBDINP", VECTOR},
    {"ENARDEN"},
    {"ENBWREN"},
    {"REGCEAREGCE"},
    {"REGCEB"},
    {"RSTRAMARSTRAM"},
    {"RSTRAMB"},
    {"RSTREGARSTREG"},
    {"RSTREGB"},
    {"SLEEP"},
    {"WEA", VECTOR},
    {"WEBWE", VECTOR},
    {"CASINDBITERR"},
    {"CASINSBITERR"},
    {"ECCPIPECE"},
    {"INJECTDBITERR"},
    {"INJECTSBITERR"},
};
constexpr PrimitivePort OUTPUTS[RAMBxE2::NUM_OUTPUTS] = {
    {"CASDOUTA", VECTOR},
    {"CASDOUTB", VECTOR},
    {"CASDOUTPA", VECTOR},
    {"CASDOUTPB", VECTOR},
    {"DOUTADOUT", VECTOR},
    {"DOUTBDOUT", VECTOR},
    {"DOUTPADOUTP", VECTOR},
    {"DOUTPBDOUTP", VECTOR},
    {"CASOUTDBITERR"},
    {"CASOUTSBITERR"},
    {"DBITERR"},
    {"ECCPARITY", VECTOR},
    {"RDADDRECC", VECTOR},
    {"SBITERR"},
};
constexpr std::array<std::string_view, 2> CLOCKS{"CLKARDCLK", "CLKBWRCLK"};

constexpr PrimitiveDesc DESC_18K{"RAMBxE2", "RAMB18E2", UNISIM_LIBRARY, UNISIM_PACKAGE, INPUTS, OUTPUTS, CLOCKS};
constexpr PrimitiveDesc DESC_36K{"RAMBxE2", "RAMB36E2", UNISIM_LIBRARY, UNISIM_PACKAGE, INPUTS, OUTPUTS, CLOCKS};

constexpr std::array WRITE_MODES{"NO_CHANGE", "READ_FIRST", "WRITE_FIRST"};
constexpr std::array CASCADE_ORDERS{"NONE", "FIRST", "MIDDLE", "LAST"};
constexpr std::array CLOCK_DOMAINS{"COMMON", "INDEPENDENT"};

/// A width's index is the number of low address bits that it leaves unused.
constexpr std::array<size_t, 7> PORT_WIDTHS{1, 2, 4, 9, 18, 36, 72};
/// The widest ports have 512 words.
constexpr size_t MIN_ADDRESS_BITS = 9;
/// From 9 bits on, a port has one parity line for each byte.
constexpr size_t BITS_PER_PARITY_BIT = 9;

constexpr const char* INVALID_WIDTH = "Invalid width for bram type!";

size_t lowestAddressBit(size_t portWidth) {
    return std::ranges::find(PORT_WIDTHS, portWidth) - PORT_WIDTHS.begin();
}

void checkWidth(const BVec& bvec, size_t width, const std::string& widthText) {
    if (bvec.size() != width)
        utils::throwDesignError(__FILE__, __LINE__, ("bvec.size() == " + widthText).c_str(),
                                "Data input bvec has wrong width!");
}

BVec allBits(bool value, BitWidth width) {
    return constBVec(value ? utils::bitMask(width.bits()) : 0, width);
}

} // namespace

RAMBxE2::RAMBxE2(Type type) : VendorPrimitive(type == RAMB36E2 ? DESC_36K : DESC_18K), m_type(type) {
    setGeneric("SIM_COLLISION_CHECK", "GENERATE_X_ONLY");
    for (const Output output : {CASDOUTA, CASDOUTB, DOUTADOUT, DOUTBDOUT})
        setOutputWidth(output, getDataWidth().bits());
    for (const Output output : {CASDOUTPA, CASDOUTPB, DOUTPADOUTP, DOUTPBDOUTP})
        setOutputWidth(output, getParityWidth().bits());
    if (type == RAMB36E2) {
        setOutputWidth(ECCPARITY, 8);
        setOutputWidth(RDADDRECC, 9);
    }
}

size_t RAMBxE2::widestPort(Type type, size_t addressBits) {
    const size_t maxAddressBits = addressWidthOf(type).bits();
    TSVL_CHECK(addressBits <= maxAddressBits);
    // Fewer than 9 address bits count as 9, which keeps the index inside the table. On a RAMB36E2,
    // 5 bits give index 15 - 9 = 6 and so 72 bits, while 11 bits give index 4 and so 18 bits. The
    // check above keeps the subtraction from wrapping around.
    return PORT_WIDTHS[maxAddressBits - std::max(addressBits, MIN_ADDRESS_BITS)];
}

RAMBxE2& RAMBxE2::setupPortA(const PortSetup& setup) {
    setPortGenerics('A', setup);
    // Kept because the generics are only written, while connectAddress, isSimpleDualPort and isRom
    // need the widths again.
    m_portA = setup;
    return *this;
}

RAMBxE2& RAMBxE2::setupPortB(const PortSetup& setup) {
    setPortGenerics('B', setup);
    m_portB = setup;
    return *this;
}

void RAMBxE2::setPortGenerics(char port, const PortSetup& setup) {
    const std::string letter(1, port);
    setGeneric("CASCADE_ORDER_" + letter, textOf(CASCADE_ORDERS, setup.cascadeOrder));
    setGeneric("READ_WIDTH_" + letter, setup.readWidth);
    setGeneric("WRITE_WIDTH_" + letter, setup.writeWidth);
    setGeneric("WRITE_MODE_" + letter, textOf(WRITE_MODES, setup.writeMode));
    setGeneric("DO" + letter + "_REG", uint64_t{setup.outputRegs});
}

RAMBxE2& RAMBxE2::setupClockDomains(ClockDomains clockDomains) {
    setGeneric("CLOCK_DOMAINS", textOf(CLOCK_DOMAINS, clockDomains));
    return *this;
}

bool RAMBxE2::isSimpleDualPort() const {
    return m_portA.writeWidth == 0 && m_portB.readWidth == 0 && m_portB.writeWidth != 0;
}

// Also true before any setup, when all widths are 0. Port A can therefore be set up and addressed
// at the widest width before port B is configured.
bool RAMBxE2::isRom() const {
    return m_portA.writeWidth == 0 && m_portB.readWidth == 0 && m_portB.writeWidth == 0;
}

// Both port enables are tied to 0 while the write enable lines may be all ones. Connecting ENARDEN
// or ENBWREN later is then enough to switch a port on, writes included.
void RAMBxE2::defaultInputs(bool writeEnableA, bool writeEnableB) {
    const auto tie = [&](const auto& value, std::initializer_list<Input> inputs) {
        for (const Input input : inputs)
            connectInput(input, value);
    };
    const Bit zero = '0';

    tie(Bit('1'),
        {ADDRENA, ADDRENB, CASDOMUXEN_A, CASDOMUXEN_B, CASOREGIMUXEN_A, CASOREGIMUXEN_B, REGCEAREGCE, REGCEB});
    tie(zero, {CASDIMUXA, CASDIMUXB, CASDOMUXA, CASDOMUXB, CASOREGIMUXA, CASOREGIMUXB, ENARDEN, ENBWREN, RSTRAMARSTRAM,
               RSTRAMB, RSTREGARSTREG, RSTREGB, SLEEP});
    tie(undefinedBVec(getDataWidth()), {CASDINA, CASDINB, DINADIN, DINBDIN});
    tie(undefinedBVec(getParityWidth()), {CASDINPA, CASDINPB, DINPADINP, DINPBDINP});
    // There is one write enable for each data byte: WEA has 2 lines on a RAMB18E2 and 4 on a
    // RAMB36E2. WEBWE has twice as many, because in the widest form port B writes over the data
    // lines of both ports.
    connectInput(WEA, allBits(writeEnableA, BitWidth(2 * getNumHalves())));
    connectInput(WEBWE, allBits(writeEnableB, BitWidth(4 * getNumHalves())));
    // On a RAMB18E2, connectInput would raise a design error for these inputs.
    if (m_type == RAMB36E2) {
        tie(Bit('x'), {CASINDBITERR, CASINSBITERR});
        tie(zero, {ECCPIPECE, INJECTDBITERR, INJECTSBITERR});
    }
}

void RAMBxE2::connectInput(size_t input, const Bit& bit) {
    if (input >= CASINDBITERR && input < NUM_INPUTS)
        TSVL_DESIGN_CHECK(m_type == RAMB36E2, "Input only available for RAMB32E2!");
    VendorPrimitive::connectInput(input, bit);
}

// Takes vectors of the full line width only, so narrower values must be extended before the call.
// WEA shares a case with the parity lines because both have one line for each data byte.
// Single-bit inputs and indices out of range end in the default branch.
void RAMBxE2::connectInput(size_t input, const BVec& bvec) {
    const size_t addressBits = addressWidthOf(m_type).bits();
    const size_t mult = getNumHalves();
    switch (input) {
    case ADDRARDADDR:
    case ADDRBWRADDR: checkWidth(bvec, addressBits, std::to_string(addressBits)); break;
    case CASDINA:
    case CASDINB:
    case DINADIN:
    case DINBDIN: checkWidth(bvec, 16 * mult, "16*mult"); break;
    case CASDINPA:
    case CASDINPB:
    case DINPADINP:
    case DINPBDINP:
    case WEA: checkWidth(bvec, 2 * mult, "2*mult"); break;
    case WEBWE: checkWidth(bvec, 4 * mult, "4*mult"); break;
    default: TSVL_DESIGN_FAIL("Trying to connect bvec to bit input!");
    }
    VendorPrimitive::connectInput(input, bvec);
}

Bit RAMBxE2::getOutputBit(size_t output) {
    // The bound is tested before the table is read, so a bad index does not reach past OUTPUTS.
    // Such an index, like a vector output, goes on to the base class without the check for the
    // block type.
    if (output < NUM_OUTPUTS && OUTPUTS[output].kind == BIT)
        checkOutputExists(output);
    return VendorPrimitive::getOutputBit(output);
}

BVec RAMBxE2::getOutputBVec(size_t output) {
    checkOutputExists(output);
    return VendorPrimitive::getOutputBVec(output);
}

void RAMBxE2::connectAddress(const BVec& address, bool portA) {
    const PortSetup& setup = portA ? m_portA : m_portB;
    const size_t width = std::max(setup.readWidth, setup.writeWidth);
    checkPortWidth(width);

    BVec placed = constBVec(0, addressWidthOf(m_type));
    if (address.size() != 0)
        placed(lowestAddressBit(width), address.size()) = address;
    connectInput(portA ? ADDRARDADDR : ADDRBWRADDR, placed);
}

// Data bits are taken from the low end of the word and parity bits from above them. A 72-bit word
// has 64 and 8 of them: DINADIN gets bits 0 to 31, DINBDIN 32 to 63, DINPADINP 64 to 67 and
// DINPBDINP 68 to 71.
void RAMBxE2::connectWriteData(const BVec& data, bool portA) {
    checkPortWidth(data.size());
    const size_t parityBits = data.size() / BITS_PER_PARITY_BIT;
    const size_t dataBits = data.size() - parityBits;

    if (needsBothPorts(data.size())) {
        TSVL_CHECK(!portA, "In SDP mode, only port B can write!");
        connectInput(DINADIN, data(0, dataBits / 2));
        connectInput(DINBDIN, data(dataBits / 2, dataBits / 2));
        connectInput(DINPADINP, data(dataBits, parityBits / 2));
        connectInput(DINPBDINP, data(dataBits + parityBits / 2, parityBits / 2));
        return;
    }
    // A 9-bit word puts 8 bits on the data lines and 1 on the parity lines. Both are filled up
    // with zeros, because connectInput demands the full width. Words below 9 bits leave the parity
    // lines as they were.
    connectInput(portA ? DINADIN : DINBDIN, zextTo(data(0, dataBits), getDataWidth()));
    if (parityBits != 0)
        connectInput(portA ? DINPADINP : DINPBDINP, zextTo(data(dataBits, parityBits), getParityWidth()));
}

BVec RAMBxE2::getReadData(size_t width, bool portA) {
    BVec data = assembleReadData(width, portA);
    data.setName(getName() + (portA ? "_rdData_portA" : "_rdData_portB"));
    return data;
}

BVec RAMBxE2::assembleReadData(size_t width, bool portA) {
    checkPortWidth(width);
    // The four outputs make up the whole word, 32 + 32 + 4 + 4 = 72 bits on a RAMB36E2 and 16 + 16
    // + 2 + 2 = 36 on a RAMB18E2, so nothing has to be cut off.
    if (needsBothPorts(width)) {
        TSVL_CHECK(portA, "In SDP mode, only port A can read!");
        return pack(std::array{getOutputBVec(DOUTADOUT), getOutputBVec(DOUTBDOUT), getOutputBVec(DOUTPADOUTP),
                               getOutputBVec(DOUTPBDOUTP)});
    }

    const size_t parityBits = width / BITS_PER_PARITY_BIT;
    const BVec data = getOutputBVec(portA ? DOUTADOUT : DOUTBDOUT);
    if (parityBits == 0)
        return data(0, width);
    const BVec parity = getOutputBVec(portA ? DOUTPADOUTP : DOUTPBDOUTP);
    return pack(parity(0, parityBits), data(0, width - parityBits));
}

void RAMBxE2::checkPortWidth(size_t width) const {
    if (std::ranges::count(PORT_WIDTHS, width) == 0)
        TSVL_FAIL(INVALID_WIDTH);
    // Handled apart so that a RAMB18E2 is refused whatever its setup. A width of 36 passes freely
    // on a RAMB36E2, but needs simple dual port or ROM use on a RAMB18E2.
    if (width == 72) {
        TSVL_CHECK(m_type == RAMB36E2, INVALID_WIDTH);
        TSVL_CHECK(isSimpleDualPort() || isRom(), "Width only available in simple dual port mode!");
    } else if (needsBothPorts(width)) {
        TSVL_CHECK(isSimpleDualPort() || isRom(),
                   "Width only available for RAMB36E2 or in simple dual port mode RAMB18E2!");
    }
}

bool RAMBxE2::needsBothPorts(size_t width) const {
    // One port's own lines carry 32 + 4 = 36 bits on a RAMB36E2 and 16 + 2 = 18 on a RAMB18E2.
    return width > getDataWidth().bits() + getParityWidth().bits();
}

void RAMBxE2::checkOutputExists(size_t output) const {
    if (output >= CASOUTDBITERR && output < NUM_OUTPUTS)
        TSVL_DESIGN_CHECK(m_type == RAMB36E2, "Trying to get output that is not available in RAMB18E2!");
}

} // namespace tsvl::scl::arch::xilinx
