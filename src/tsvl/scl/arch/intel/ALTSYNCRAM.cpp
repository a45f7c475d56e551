/*
 * Models Intel's altsyncram component, a memory with ports A and B over one store whose size is
 * given in bits. Setting up a port fixes its width, derives its word count and names the clock and
 * clear of its registers. The width is kept as that of the port's output, and connectInput reads
 * it back to check the data inputs, which is why setup has to come first. Address and byte-enable
 * widths are not checked but passed on as generics.
 */
#include "tsvl/scl/arch/intel/ALTSYNCRAM.h"

#include "tsvl/utils/Exceptions.h"

namespace tsvl::scl::arch::intel {

namespace {

using enum PrimitivePort::Kind;

// The order must follow ALTSYNCRAM::Input, whose enumerators index this table.
constexpr PrimitivePort INPUTS[] = {{"wren_a"},
                                    {"rden_a"},
                                    {"wren_b"},
                                    {"rden_b"},
                                    {"clocken0"},
                                    {"clocken1"},
                                    {"aclr0"},
                                    {"aclr1"},
                                    {"data_a", VECTOR},
                                    {"address_a", VECTOR},
                                    {"byteena_a", VECTOR},
                                    {"data_b", VECTOR},
                                    {"address_b", VECTOR},
                                    {"byteena_b", VECTOR}};
constexpr PrimitivePort OUTPUTS[] = {{"q_a", VECTOR}, {"q_b", VECTOR}};
// Slot 0 has its name from the start, as port A is always registered on it. Slot 1 is named by
// setupPortB when port B uses a second clock.
constexpr std::string_view CLOCK_PORTS[] = {"clock0", ""};
constexpr PrimitiveDesc DESC{"ALTSYNCRAM", "altsyncram", MEMORY_LIBRARY, MEMORY_PACKAGE, INPUTS, OUTPUTS, CLOCK_PORTS};

constexpr const char* DATA_WIDTH_HINT = "Data input bvec to ALTSYNCRAM has different width than previously specified!";

} // namespace

ALTSYNCRAM::ALTSYNCRAM(uint64_t size) : MemoryPrimitive(DESC), m_size(size) {}

void ALTSYNCRAM::setupPortA(size_t width, const PortSetup& portSetup) {
    // Port A has no generics for its input registers here, so a request without them could not be
    // expressed.
    TSVL_CHECK(portSetup.inputRegs);
    setupPort(OUT_Q_A, 0, width, portSetup);
}

void ALTSYNCRAM::setupPortB(size_t width, const PortSetup& portSetup) {
    setupPort(OUT_Q_B, portSetup.dualClock ? 1 : 0, width, portSetup);
    // Unlike on port A, the input registers of port B are optional, and each generic names the
    // clock they run on. The five are switched together.
    for (const char* name :
         {"rdcontrol_reg_b", "address_reg_b", "indata_reg_b", "wrcontrol_wraddress_reg_b", "byteena_reg_b"})
        setRegisterGeneric(name, portSetup.inputRegs, portSetup.dualClock ? "CLOCK1" : "CLOCK0");
    // A second clock without any register on port B would drive nothing, so the slot then stays as
    // it was.
    if (portSetup.dualClock && (portSetup.inputRegs || portSetup.outputRegs))
        m_clockPortNames[1] = "clock1";
}

// The clock slot picks both the clock and the clear: slot 1 gives "CLOCK1", "CLEAR1" and the reset
// port "aclr1".
void ALTSYNCRAM::setupPort(Output output, size_t clockSlot, size_t width, const PortSetup& portSetup) {
    // The width divides the size below, so zero must be ruled out first.
    TSVL_CHECK(width != 0);
    const std::string port = output == OUT_Q_A ? "_a" : "_b";
    const std::string slot = std::to_string(clockSlot);

    setOutputWidth(output, width);
    setGeneric("width" + port, width);
    // Each port counts in words of its own width over the same bits: 8192 bits are 1024 words at
    // width 8 and 256 at width 32. The division rounds down, so bits that fill no whole word are
    // not counted.
    setGeneric("numwords" + port, m_size / width);
    setGeneric("read_during_write_mode_port" + port, portRdwText(portSetup.rdw));
    setRegisterGeneric("outdata_reg" + port, portSetup.outputRegs, "CLOCK" + slot);

    for (const auto& [name, isCleared] :
         {std::pair{"address_aclr", portSetup.resetAddr}, std::pair{"wrcontrol_aclr", portSetup.resetWrEn},
          std::pair{"outdata_aclr", portSetup.outReset}}) {
        setGeneric(name + port, isCleared ? "CLEAR" + slot : "NONE");
        // Registers of one port share a single clear, so several flags name the same reset port
        // again.
        if (isCleared)
            setResetPort(clockSlot, "aclr" + slot);
    }
}

void ALTSYNCRAM::connectInput(size_t input, const BVec& bvec) {
    // Data going in is as wide as data coming out of the same port, so the output types serve as
    // the record of both widths, even for a port that is only written.
    const size_t sizeA = getOutputConnectionType(OUT_Q_A).width;
    const size_t sizeB = getOutputConnectionType(OUT_Q_B).width;
    switch (input) {
    case IN_DATA_A: TSVL_DESIGN_CHECK(bvec.size() == sizeA, DATA_WIDTH_HINT); break;
    case IN_DATA_B: TSVL_DESIGN_CHECK(bvec.size() == sizeB, DATA_WIDTH_HINT); break;
    case IN_ADDRESS_A: setGeneric("widthad_a", bvec.size()); break;
    case IN_ADDRESS_B: setGeneric("widthad_b", bvec.size()); break;
    case IN_BYTEENA_A: setGeneric("width_byteena_a", bvec.size()); break;
    case IN_BYTEENA_B: setGeneric("width_byteena_b", bvec.size()); break;
    }
    MemoryPrimitive::connectInput(input, bvec);
}

} // namespace tsvl::scl::arch::intel
