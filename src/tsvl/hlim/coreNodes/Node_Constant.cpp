/*
 * Implements a node whose output is known from the start. The value is copied into the simulation
 * state at power-on, and its printed form serves both as the type name and, without its leading
 * zeros, as the basis of an inferred output name. For timing it counts as available at once.
 */
#include "tsvl/hlim/coreNodes/Node_Constant.h"

#include "tsvl/hlim/coreNodes/DelayModel.h"

#include <sstream>

namespace tsvl::hlim {

namespace {

using Plane = sim::DefaultConfig::Plane;

/// How many of the digits that `value` prints as stand for leading zeros. The last digit never does.
size_t countLeadingZeroDigits(const sim::BitVectorState& value, std::string_view digits) {
    // Digit 0 is printed first and covers the highest bits. For the 12-bit value 0x005 it reads
    // bits 8 to 11 and digit 1 bits 4 to 7; both are zero, which leaves "5".
    const auto isZero = [&](size_t digit) {
        // A hexadecimal digit goes by its value bits alone, defined or not.
        if (value.size() % 4 == 0)
            return value.extract(Plane::VALUE, value.size() - 4 * (digit + 1), 4) == 0;
        return digits[digit] == '0';
    };
    size_t count = 0;
    // Stopping one short of the end keeps a digit for the value zero, so "000" becomes "0".
    while (count + 1 < digits.size() && isZero(count))
        ++count;
    return count;
}

} // namespace

Node_Constant::Node_Constant(sim::BitVectorState value, ConnectionType::Interpretation interpretation)
    : Node(0, 1), m_value(std::move(value)) {
    // The width has to come from m_value, because `value` has already been moved from.
    setOutputConnectionType(0, {interpretation, m_value.size()});
    setOutputType(0, CONSTANT);
}

std::string Node_Constant::getTypeName() const {
    std::ostringstream text;
    text << std::hex << m_value;
    return text.str();
}

std::unique_ptr<BaseNode> Node_Constant::cloneUnconnected() const {
    return makeClone(m_value, getOutputConnectionType(0).interpretation);
}

void Node_Constant::simulatePowerOn(sim::SimulatorCallbacks&, sim::BitVectorState& state, const size_t*,
                                    const size_t* outputOffsets, ResetValueSource&) const {
    state.copyRange(outputOffsets[0], m_value, 0, m_value.size());
}

std::string Node_Constant::attemptInferOutputName(size_t) const {
    if (!getName().empty())
        return getName();
    // An empty value is caught here, as it has no digits to build a name from.
    if (m_value.size() == 0)
        return "const_empty";
    const std::string digits = getTypeName();
    return "const_" + digits.substr(countLeadingZeroDigits(m_value, digits));
}

void Node_Constant::estimateSignalDelay(SignalDelay& sigDelay) {
    setOutputDelays(sigDelay, *this, 0);
}

CriticalInput Node_Constant::estimateSignalDelayCriticalInput(SignalDelay&, size_t, size_t) const {
    // There is no input that could be critical, so the result is a default one.
    return {};
}

} // namespace tsvl::hlim
