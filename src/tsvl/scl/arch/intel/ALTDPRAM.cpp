/*
 * Models Intel's altdpram component as a netlist primitive and turns a requested port setup into
 * generics, clock names and clears. The constructor fixes width and depth. The two setup methods
 * then decide which registers the write and read sides have, and connectInput holds data and
 * addresses against the fixed sizes before handing them to the base class.
 */
#include "tsvl/scl/arch/intel/ALTDPRAM.h"

#include "tsvl/utils/BitManipulation.h"
#include "tsvl/utils/Exceptions.h"

namespace tsvl::scl::arch::intel {

namespace {

using enum PrimitivePort::Kind;

// The order must follow ALTDPRAM::Input, because those enumerators are the indices that
// connectInput receives.
constexpr PrimitivePort INPUTS[] = {
    {"rdaddressstall"}, {"wraddressstall"}, {"wren"},         {"inclocken"},         {"rden"},
    {"outclocken"},     {"aclr"},           {"data", VECTOR}, {"rdaddress", VECTOR}, {"wraddress", VECTOR},
    {"byteena", VECTOR}};
constexpr PrimitivePort OUTPUTS[] = {{"q", VECTOR}};
// One entry per ClockSlot. The setup methods enter a port name once a register on that side uses
// the clock.
constexpr std::string_view CLOCK_PORTS[] = {"", ""};
constexpr PrimitiveDesc DESC{"ALTDPRAM", "altdpram", MEMORY_LIBRARY, MEMORY_PACKAGE, INPUTS, OUTPUTS, CLOCK_PORTS};

constexpr const char* WIDTH_HINT = " input bvec to ALTDPRAM has different width than previously specified!";

} // namespace

ALTDPRAM::ALTDPRAM(size_t width, size_t depth) : MemoryPrimitive(DESC), m_width(width), m_depth(depth) {
    setOutputWidth(OUT_Q, width);
    setGeneric("width", width);
    setGeneric("numwords", depth);
    setGeneric("WIDTHAD", utils::Log2C(depth));
}

// Control, address and data registers are switched together by inputRegs; outputRegs plays no part
// on this side.
void ALTDPRAM::setupWritePort(const PortSetup& portSetup) {
    for (const char* name : {"WRCONTROL_REG", "WRADDRESS_REG", "INDATA_REG"})
        setRegisterGeneric(name, portSetup.inputRegs, "INCLOCK");
    if (portSetup.inputRegs)
        m_clockPortNames[INCLOCK] = "inclock";

    setupClear(INCLOCK, "WRADDRESS_ACLR", portSetup.resetAddr);
    setupClear(INCLOCK, "WRCONTROL_ACLR", portSetup.resetWrEn);
    setupClear(INCLOCK, "INDATA_ACLR", portSetup.resetData);
}

void ALTDPRAM::setupReadPort(const PortSetup& portSetup) {
    for (const char* name : {"RDADDRESS_REG", "RDCONTROL_REG"})
        setRegisterGeneric(name, portSetup.inputRegs, "OUTCLOCK");
    setRegisterGeneric("OUTDATA_REG", portSetup.outputRegs, "OUTCLOCK");
    // Either register stage needs the clock. With both flags off the read path has no register,
    // and the slot is not named.
    if (portSetup.inputRegs || portSetup.outputRegs)
        m_clockPortNames[OUTCLOCK] = "outclock";

    setupClear(OUTCLOCK, "OUTDATA_ACLR", portSetup.outReset);
    setupClear(OUTCLOCK, "RDADDRESS_ACLR", portSetup.resetAddr);
    setupClear(OUTCLOCK, "RDCONTROL_ACLR", portSetup.resetRdEn);
}

// The generic is written either way, so each register states its clear explicitly, but the reset
// port is set only for a register that is cleared.
void ALTDPRAM::setupClear(ClockSlot side, const std::string& generic, bool isCleared) {
    setGeneric(generic, isCleared ? "ON" : "OFF");
    if (isCleared)
        setResetPort(side, "aclr");
}

void ALTDPRAM::connectInput(size_t input, const BVec& bvec) {
    switch (input) {
    case IN_DATA: TSVL_DESIGN_CHECK(bvec.size() == m_width, std::string("Data") + WIDTH_HINT); break;
    case IN_RDADDRESS: checkAddress("RD", bvec); break;
    case IN_WRADDRESS: checkAddress("WR", bvec); break;
    case IN_BYTEENA: setGeneric("WIDTH_BYTEENA", bvec.size()); break;
    }
    MemoryPrimitive::connectInput(input, bvec);
}

void ALTDPRAM::checkAddress(const std::string& side, const BVec& bvec) const {
    const std::string hint = side + "-Address" + WIDTH_HINT;
    // Shifting a 64-bit one by 64 or more is undefined, so the width is bounded before the next
    // check shifts by it.
    TSVL_DESIGN_CHECK(bvec.size() < 64, hint);
    // The address must reach exactly the whole depth: 32 words take 5 bits, as 1 << 5 is 32, while
    // 40 words match no width.
    TSVL_DESIGN_CHECK((1ull << bvec.size()) == m_depth, hint);
}

} // namespace tsvl::scl::arch::intel
