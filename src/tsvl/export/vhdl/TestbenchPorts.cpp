/*
 * Builds lookup tables from the entity's ports once, then marks pins and resets as a simulation
 * reports them. The tables hold pointers into the vectors of pins and resets, so one mark is seen
 * through every table. Values come from the views that `attach` sets, so it has to run before they
 * are read. The notes add up until `clearNotes`, which ends a tick.
 */
#include "tsvl/export/vhdl/TestbenchPorts.h"

#include "tsvl/export/vhdl/AST.h"
#include "tsvl/export/vhdl/Entity.h"
#include "tsvl/hlim/coreNodes/Node_Pin.h"
#include "tsvl/simulation/Simulator.h"
#include "tsvl/utils/Exceptions.h"

#include <algorithm>

namespace tsvl::vhdl {

// False for a pin of width zero with no words, so a caller has to treat that width separately.
bool TestbenchPorts::Pin::isAnyBitDefined() const {
    return std::ranges::any_of(value.defined, [](uint64_t word) { return word != 0; });
}

TestbenchPorts::TestbenchPorts(const Entity& top) : m_logic(top.getAST().getLiveLogic()) {
    const NamespaceScope& names = top.getNamespaceScope();
    for (const hlim::Clock* clock : top.getInputClocks())
        m_clocks.push_back({names.getClockName(clock).name, clock});
    for (const hlim::Clock* clock : top.getInputResets())
        m_resets.push_back({names.getResetName(clock).name, clock});
    for (const hlim::Node_Pin* pin : top.getIoPins())
        m_pins.push_back(
            {names.getIoPinName(pin), pin->isInputPin(), pin->isInputPin() ? outputOf(pin) : pin->getDriver(0)});

    // Pointers are taken only now that both vectors are full: a later push_back could move the
    // elements and leave them dangling.
    for (Line& reset : m_resets)
        m_resetsByName.push_back(&reset);
    for (Pin& pin : m_pins) {
        if (pin.isInput) {
            m_inputsByName.push_back(&pin);
            m_inputsByOutput[pin.output] = &pin;
        } else {
            // Grouped by live source, so one read finds all output pins that carry the same value.
            m_outputsBySource[m_logic.getSource(pin.output)].push_back(&pin);
        }
    }
    std::ranges::sort(m_resetsByName, {}, &Line::name);
    std::ranges::sort(m_inputsByName, {}, [](const Pin* pin) -> const std::string& { return pin->declaration.name; });
}

std::vector<std::string> TestbenchPorts::getNames() const {
    std::vector<std::string> names;
    for (const std::vector<Line>* lines : {&m_clocks, &m_resets})
        for (const Line& line : *lines)
            names.push_back(line.name);
    for (const Pin& pin : m_pins)
        names.push_back(pin.declaration.name);
    return names;
}

void TestbenchPorts::attach(const sim::Simulator& simulator) {
    // An output pin without a driver has a null node and gets an empty view.
    for (Pin& pin : m_pins)
        pin.value = pin.output.node ? simulator.getViewOfOutput(pin.output) : sim::ValueView{};
    clearNotes();
}

void TestbenchPorts::noteReset(const hlim::Clock* clock, bool level) {
    // A second change in the same tick overwrites the first, so the last level counts.
    if (const auto reset = std::ranges::find(m_resets, clock, &Line::clock); reset != m_resets.end()) {
        reset->newLevel = level;
        m_hasStimuli = true;
    }
}

void TestbenchPorts::noteAssignment(hlim::NodePort inputPin) {
    const auto entry = m_inputsByOutput.find(inputPin);
    TSVL_CHECK(entry != m_inputsByOutput.end(), "The pin '" + inputPin.node->getName() + "' is not exported!");
    entry->second->assigned = true;
    m_hasStimuli = true;
}

bool TestbenchPorts::noteRead(hlim::NodePort output) {
    auto entry = m_pinsToCheck.find(output);
    // An empty result is stored too, so an output that reaches no pin is also searched for only
    // once.
    if (entry == m_pinsToCheck.end()) [[unlikely]]
        entry = m_pinsToCheck.emplace(output, findPinsToCheck(output)).first;

    // The exchange returns the old flag, so a pin joins the list only at its first read in the
    // tick.
    for (Pin* pin : entry->second)
        if (!std::exchange(pin->read, true))
            m_readPins.push_back(pin);
    return !entry->second.empty();
}

std::vector<TestbenchPorts::Pin*> TestbenchPorts::findPinsToCheck(hlim::NodePort output) const {
    // Output pins win: an input pin's value that also drives output pins is checked at those only.
    if (const auto outputs = m_outputsBySource.find(m_logic.getSource(output)); outputs != m_outputsBySource.end())
        return outputs->second;
    if (const auto input = m_inputsByOutput.find(output); input != m_inputsByOutput.end())
        return {input->second};
    return {};
}

void TestbenchPorts::clearNotes() {
    for (Pin* pin : m_readPins)
        pin->read = false;
    m_readPins.clear();

    // Whatever sets an assigned flag or a new level also sets m_hasStimuli, so without it the
    // loops below have nothing to reset.
    if (!std::exchange(m_hasStimuli, false))
        return;
    for (Pin* pin : m_inputsByName)
        pin->assigned = false;
    for (Line& reset : m_resets)
        reset.newLevel.reset();
}

} // namespace tsvl::vhdl
