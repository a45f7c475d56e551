/*
 * Sums up the clock, edge and reset of a register in a value that can be ordered, and writes the
 * VHDL conditions that follow from it. A null reset means that the register has none, whatever
 * resetType says.
 */
#include "tsvl/export/vhdl/RegisterConfig.h"

#include "tsvl/export/vhdl/Literals.h"
#include "tsvl/hlim/coreNodes/Node_Constant.h"
#include "tsvl/hlim/coreNodes/Node_Register.h"
#include "tsvl/utils/Exceptions.h"

#include <tuple>

namespace tsvl::vhdl {

using namespace hlim;

RegisterConfig RegisterConfig::of(const Node_Register& reg) {
    const Clock* ownClock = reg.getClocks()[0];
    RegisterConfig config = withoutReset(ownClock);
    // The type is tested first, so a reset value that is not constant raises no error where the
    // clock has no reset. Without a reset, resetHighActive keeps its fixed true, and the polarity
    // of the clock's reset does not separate registers that ignore it.
    if (config.resetType != ResetType::NONE && findResetValue(reg)) {
        config.reset = ownClock->getResetPinSource();
        config.resetHighActive = ownClock->getRegAttribs().resetActive == RegisterAttributes::Active::HIGH;
    }
    return config;
}

RegisterConfig RegisterConfig::withoutReset(const Clock* ownClock) {
    TSVL_CHECK(ownClock != nullptr);
    return {ownClock->getClockPinSource(), nullptr, ownClock->getTriggerEvent(), ownClock->getRegAttribs().resetType,
            true};
}

// Clocks are compared by serial and not by address, since addresses can change from run to run.
// Configurations that agree in all five fields count as equal.
bool RegisterConfig::operator<(const RegisterConfig& other) const {
    const auto key = [](const RegisterConfig& config) {
        return std::tuple(serialOf(config.clock), serialOf(config.reset), config.triggerEvent, config.resetType,
                          config.resetHighActive);
    };
    return key(*this) < key(other);
}

std::string RegisterConfig::edgeCondition(const NamespaceScope& scope) const {
    const std::string& name = scope.getClockName(clock).name;
    switch (triggerEvent) {
    case Clock::TriggerEvent::RISING: return "rising_edge(" + name + ')';
    case Clock::TriggerEvent::FALLING: return "falling_edge(" + name + ')';
    case Clock::TriggerEvent::RISING_AND_FALLING: return name + "'event";
    }
    TSVL_FAIL("Unhandled case");
}

// Needs a configuration with a reset. An active-low reset named rst gives "rst = '0'".
std::string RegisterConfig::resetCondition(const NamespaceScope& scope) const {
    return scope.getResetName(reset).name + (resetHighActive ? " = '1'" : " = '0'");
}

// Looks through signal nodes. Null means that the input is undriven; any driver other than a
// constant is a design error.
const Node_Constant* findResetValue(const Node_Register& reg) {
    const NodePort resetValue = reg.getNonSignalDriver(Node_Register::RESET_VALUE);
    if (!resetValue.node)
        return nullptr;
    const auto* constReset = nodeCast<Node_Constant>(resetValue.node);
    TSVL_DESIGN_CHECK(constReset, "Resets of registers must be constants uppon export!");
    return constReset;
}

// The reset value doubles as the initial value, even where the reset type is NONE. The text
// follows the type in a declaration, as in " := '0'", and is empty if there is nothing to
// initialize.
std::string formatInitialValue(NodePort port, VHDLDataType dataType) {
    const auto* reg = nodeCast<Node_Register>(port.node);
    if (!reg || !reg->getClocks()[0]->getRegAttribs().initializeRegs)
        return {};
    const Node_Constant* value = findResetValue(*reg);
    return value ? " := " + formatConstant(*value, dataType) : std::string();
}

} // namespace tsvl::vhdl
