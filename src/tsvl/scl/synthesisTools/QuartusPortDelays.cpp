/*
 * Derives an SDC delay for each port from the registers connected to it. The registers found in
 * the graph give a reference, that is a clock and the hierarchical name of a clock pin, and the
 * delay is a fixed part of that clock's period. A port without a usable reference gets a comment
 * line in place of a constraint, so the output still accounts for it.
 */
#include "tsvl/scl/synthesisTools/QuartusPortDelays.h"

#include "tsvl/export/SynthesisTool.h"
#include "tsvl/export/vhdl/AST.h"
#include "tsvl/export/vhdl/Entity.h"
#include "tsvl/hlim/GraphTools.h"
#include "tsvl/hlim/coreNodes/Node_Pin.h"
#include "tsvl/hlim/coreNodes/Node_Register.h"
#include "tsvl/scl/synthesisTools/Tcl.h"

#include <algorithm>
#include <iomanip>
#include <ostream>

namespace tsvl {
namespace {

using Registers = std::vector<hlim::Node_Register*>;

/// The register against which a port is timed.
struct Reference {
    // This is the clock that supplies the pin, not necessarily the register's own clock object.
    // Registers whose clocks share a pin source thus count as having the same clock.
    const hlim::Clock* clock;
    /// Its clock pin as a Tcl argument.
    std::string pin;
};

// A register of several bits is a row of cells in Quartus, and bit 0 stands for all of them:
// "top|r" gives "top|r[0]|clk" as a vector and "top|r|clk" as a single bit. A register without a
// name in the exported design gives nothing.
std::optional<std::string> formatReferencePin(const vhdl::AST& ast, hlim::Node_Register* reg) {
    const auto name = SynthesisTool::findHierarchicalName(ast, {reg, 0}, '|');
    if (!name)
        return std::nullopt;
    return quoteTclName(*name, hlim::outputIsBVec({reg, 0}) ? "[0]|clk" : "|clk");
}

// The first register with a name wins, and those without one are passed over. The result is empty
// if the list is empty or no register in it has a name.
std::optional<Reference> findReference(const vhdl::AST& ast, const Registers& registers) {
    for (hlim::Node_Register* reg : registers)
        if (auto pin = formatReferencePin(ast, reg))
            return Reference{reg->getClocks()[0]->getClockPinSource(), std::move(*pin)};
    return std::nullopt;
}

void writeDelay(const vhdl::AST& ast, std::ostream& stream, std::string_view direction, const std::string& ports,
                const Reference& reference, float partsOfPeriod) {
    const hlim::ClockRational frequency = reference.clock->getAbsoluteFrequency();
    // The period is the inverted frequency: 100 MHz gives 10 ns, so 3 parts make a delay of 3.333
    // and 2 parts one of 5.000.
    const float nanoseconds = float(frequency.denominator()) / float(frequency.numerator()) * 1e9f / partsOfPeriod;
    stream << "set_" << direction << "_delay " << std::fixed << std::setprecision(3) << nanoseconds << " -clock "
           << quoteTcl(ast.getRootEntity()->getNamespaceScope().getClockName(reference.clock).name) << " [get_ports "
           << ports << "] -reference_pin " << reference.pin << '\n';
}

void writePinDelay(const vhdl::AST& ast, std::ostream& stream, const hlim::Node_Pin* pin) {
    const std::string_view direction = pin->isInputPin() ? "input" : "output";
    const std::string& name = ast.getRootEntity()->getNamespaceScope().getIoPinName(pin).name;
    const hlim::NodePort port = vhdl::outputOf(pin);
    // An input is timed against the registers that take its value, an output against those that
    // produce it.
    const Registers registers = pin->isInputPin() ? getRegistersDrivenBy(port) : getRegistersDriving(port);

    const auto reference = findReference(ast, registers);
    // Reads the reference without a test, so it may only be called once the reference is known to
    // exist. The order of the branches below ensures that.
    const auto hasOtherClock = [&](const hlim::Node_Register* reg) {
        return reg->getClocks()[0]->getClockPinSource() != reference->clock;
    };
    const bool isVector = pin->getConnectionType().interpretation == hlim::ConnectionType::BITVEC;
    if (!reference)
        stream << "# no clock found for " << direction << ' ' << name << '\n';
    else if (std::ranges::any_of(registers, hasOtherClock))
        stream << "# multiple clocks found for " << direction << ' ' << name << '\n';
    else
        writeDelay(ast, stream, direction, quoteTclName(name, isVector ? "[*]" : ""), *reference, 3);
}

void writeResetDelay(const vhdl::AST& ast, std::ostream& stream, const hlim::Clock* reset) {
    const std::string& name = ast.getRootEntity()->getNamespaceScope().getResetName(reset).name;
    if (const auto reference = findReference(ast, getClockedRegisters(reset)))
        writeDelay(ast, stream, "input", quoteTcl(name), *reference, 2);
    else
        stream << "# no clock found for reset " << name << '\n';
}

} // namespace

// The delays refer to clocks by name, so writeCreateClock must have written to the same stream
// before.
void writeQuartusPortDelays(const vhdl::AST& ast, std::ostream& stream) {
    for (const hlim::Node_Pin* pin : ast.getRootEntity()->getIoPins())
        writePinDelay(ast, stream, pin);
    for (const hlim::Clock* reset : ast.getRootEntity()->getInputResets())
        writeResetDelay(ast, stream, reset);
}

} // namespace tsvl
