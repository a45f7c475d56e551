/*
 * Creates clocks in the current circuit and the registers that run on them. A root or derived
 * clock is first made in the circuit and then passes through applyConfig, which lays the given
 * settings over those the clock already has. The call operators turn signals into read ports and
 * leave the building of the node to makeRegister. The free reg functions do the same with the
 * clock of the current ClockScope, so they need one to be active.
 */
#include "tsvl/frontend/Clock.h"

#include "tsvl/config/ConfigTree.h"
#include "tsvl/frontend/ConditionalScope.h"
#include "tsvl/frontend/DesignScope.h"
#include "tsvl/hlim/coreNodes/Node_Register.h"
#include "tsvl/simulation/ReferenceSimulator.h"
#include "tsvl/utils/Exceptions.h"

namespace tsvl {

using hlim::Node_Register;

namespace {

// An empty optional writes the setting back to itself. Calls on the same setting can therefore be
// chained, and the last value that is given wins.
template<class T>
void overrideIfGiven(T& setting, const std::optional<T>& given) {
    setting = given.value_or(setting);
}

/// `resetValue` may be empty.
SignalReadPort makeRegister(hlim::Clock* clock, std::string_view name, const SignalReadPort& data,
                            hlim::NodePort resetValue, const RegisterSettings& settings) {
    auto* node = DesignScope::createNode<Node_Register>();
    node->setName(std::string(name));
    node->setClock(clock);
    node->connectInput(Node_Register::DATA, data);
    node->connectInput(Node_Register::RESET_VALUE, resetValue);
    if (settings.allowRetimingForward)
        node->addFlags(Node_Register::ALLOW_RETIMING_FORWARD);
    if (settings.allowRetimingBackward)
        node->addFlags(Node_Register::ALLOW_RETIMING_BACKWARD);
    // Inside a conditional scope the full condition drives the enable input, so the register holds
    // its value while the condition is false. Outside of one, ENABLE is left unconnected.
    if (const ConditionalScope* scope = ConditionalScope::get()) {
        node->connectInput(Node_Register::ENABLE, scope->getFullCondition());
        node->setConditionId(scope->getId());
    }
    // The output takes over the expansion policy of the data, so registering a signal does not
    // change how it may be widened.
    return SignalReadPort(node, data.expansionPolicy);
}

} // namespace

Clock::Clock(const ClockConfig& config) {
    TSVL_DESIGN_CHECK(config.m_absoluteFrequency,
                      "A root clock must have an absolute frequency defined through it's ClockConfig!");
    TSVL_DESIGN_CHECK(
        !config.m_frequencyMultiplier,
        "A root clock mustmust not have a parent relative frequency multiplier defined through it's ClockConfig!");
    const std::string name = config.m_name.value_or("sysclk");
    const std::string place = utils::placesPrefix({config.m_absoluteFrequencyPlace});
    // Tested before createClock, so a frequency of zero adds no clock to the circuit. The place
    // prefix tells where the configuration gave the value.
    TSVL_DESIGN_CHECK(*config.m_absoluteFrequency != 0, place + "The clock '" + name + "' has a frequency of 0 Hz.");

    m_clock = DesignScope::requireCircuit().createClock<hlim::RootClock>(name, *config.m_absoluteFrequency);
    // This check takes the clock itself, so it can only run once the clock has been created.
    sim::ReferenceSimulator::checkHalfPeriodFits(*m_clock, place);
    applyConfig(config);
}

Clock::Clock(uint64_t frequencyInHz) : Clock(ClockConfig{.m_absoluteFrequency = frequencyInHz}) {}

Clock Clock::deriveClock(const ClockConfig& config) const {
    if (config.m_absoluteFrequency)
        TSVL_FAIL("Absolute frequencies on derived clocks not implemented yet!");
    // A missing multiplier counts as 1, which leaves the derived clock at the frequency of its
    // parent. Only an explicit 0 is refused.
    TSVL_DESIGN_CHECK(config.m_frequencyMultiplier.value_or(1) != 0, "A derived clock can't have a frequency of 0 Hz.");

    hlim::DerivedClock* derived = DesignScope::requireCircuit().createDerivedClock(m_clock);
    derived->setFrequencyMultiplier(config.m_frequencyMultiplier.value_or(1));
    // The handle names the clock just created, so applyConfig changes that clock and not the
    // parent.
    Clock handle(derived);
    handle.applyConfig(config);
    return handle;
}

BVec Clock::operator()(const BVec& signal, const RegisterSettings& settings) const {
    // The empty port means that the register has no reset value.
    return BVec(makeRegister(m_clock, signal.getName(), signal.readPort(), {}, settings));
}

BVec Clock::operator()(const BVec& signal, const BVec& reset, const RegisterSettings& settings) const {
    // Data and reset both come from the normalized operands, not from the signals' own ports, so
    // that the two inputs of the register agree in width.
    const NormalizedWidthOperands operands(signal, reset);
    return BVec(makeRegister(m_clock, signal.getName(), operands.lhs, operands.rhs, settings));
}

Bit Clock::operator()(const Bit& signal, const RegisterSettings& settings) const {
    const SignalReadPort data = signal.readPort();
    const std::optional<bool> resetValue = signal.getResetValue();
    // The test asks whether a reset value exists, not what it is: a bit that resets to false still
    // gets a constant on the reset input.
    const SignalReadPort reset = resetValue ? Bit(*resetValue).readPort() : SignalReadPort();

    Bit result(makeRegister(m_clock, signal.getName(), data, reset, settings));
    // The new bit is built from the register's output alone, so the reset value must be set again
    // for a following register to find it.
    if (resetValue)
        result.setResetValue(*resetValue);
    return result;
}

Bit Clock::operator()(const Bit& signal, const Bit& reset, const RegisterSettings& settings) const {
    const NormalizedWidthOperands operands(signal, reset);
    return Bit(makeRegister(m_clock, signal.getName(), operands.lhs, operands.rhs, settings));
}

// Works on a clock that already has settings: what the configuration leaves empty stays as it is.
// Call it after the clock has been created, since it reads the present names and attributes as
// fallbacks.
void Clock::applyConfig(const ClockConfig& config) {
    using ResetType = ClockConfig::ResetType;

    m_clock->setName(config.m_name.value_or(m_clock->getName()));
    m_clock->setResetName(config.m_resetName.value_or(m_clock->getResetName()));
    // The event and its place change together, so an error never points to a place that belongs to
    // another setting.
    if (config.m_triggerEvent) {
        m_clock->setTriggerEvent(*config.m_triggerEvent);
        m_clock->setTriggerEventPlace(config.m_triggerEventPlace);
    }
    m_clock->setPhaseSynchronousWithParent(
        config.m_phaseSynchronousWithParent.value_or(m_clock->isPhaseSynchronousWithParent()));

    hlim::RegisterAttributes& attributes = m_clock->getRegAttribs();
    overrideIfGiven(attributes.resetType, config.m_resetType);
    // The order of these calls matters. The setting for registers goes to the memories first, and
    // the memories' own setting may then replace it. With only m_resetType = NONE given,
    // memoryResetType becomes NONE too; with m_memoryResetType given as well, that one wins. The
    // initialization below follows the same pattern.
    overrideIfGiven(attributes.memoryResetType, config.m_resetType);
    overrideIfGiven(attributes.memoryResetType, config.m_memoryResetType);
    overrideIfGiven(attributes.initializeRegs, config.m_initializeRegs);
    overrideIfGiven(attributes.initializeMemory, config.m_initializeRegs);
    overrideIfGiven(attributes.initializeMemory, config.m_initializeMemory);
    overrideIfGiven(attributes.resetActive, config.m_resetActive);
    overrideIfGiven(attributes.registerEnablePinUsage, config.m_registerEnablePinUsage);
    overrideIfGiven(attributes.registerResetPinUsage, config.m_registerResetPinUsage);
    // Tested after the merge, so a setting that the clock already had can satisfy it: m_resetType
    // = NONE passes if initializeRegs was already on.
    TSVL_DESIGN_CHECK(m_clock->getRegAttribs().resetType != ResetType::NONE || m_clock->getRegAttribs().initializeRegs,
                      "Either a type of reset, or the initialization for registers should be enabled!");
    attributes.fuseWith(config.m_attributes);
}

const Clock& ClockScope::getClk() {
    // m_currentScope is null outside of all clock scopes and must be tested before it is followed.
    TSVL_DESIGN_CHECK(m_currentScope != nullptr, "No clock scope active!");
    return m_currentScope->m_clock;
}

BVec reg(const BVec& signal, const RegisterSettings& settings) {
    return ClockScope::getClk()(signal, settings);
}

BVec reg(const BVec& signal, const BVec& reset, const RegisterSettings& settings) {
    return ClockScope::getClk()(signal, reset, settings);
}

Bit reg(const Bit& signal, const RegisterSettings& settings) {
    return ClockScope::getClk()(signal, settings);
}

Bit reg(const Bit& signal, const Bit& reset, const RegisterSettings& settings) {
    return ClockScope::getClk()(signal, reset, settings);
}

} // namespace tsvl
