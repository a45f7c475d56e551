/*
 * Compiles a set of nodes into operations on one flat state and runs them. Compilation places the
 * nodes, orders them, lowers them and then sizes the state. Afterwards, power-on, reset changes
 * and pin values write into the state directly and wake the operations that may depend on it, and
 * `evaluate` brings the logic and the latched register inputs up to date. A clock edge then works
 * from what was latched.
 */
#include "tsvl/simulation/Program.h"

#include "tsvl/hlim/coreNodes/Node_Pin.h"
#include "tsvl/hlim/supportNodes/Node_SignalTap.h"
#include "tsvl/simulation/LoopReport.h"
#include "tsvl/simulation/Lowering.h"
#include "tsvl/simulation/Schedule.h"

namespace tsvl::sim {

using namespace hlim;

namespace {

constexpr auto VALUE = DefaultConfig::VALUE;
constexpr auto DEFINED = DefaultConfig::DEFINED;

std::optional<size_t> findPin(const SerialMap<const Clock, size_t>& pins, const Clock* clock) {
    const auto it = pins.find(clock);
    return it == pins.end() ? std::nullopt : std::optional(it->second);
}

} // namespace

void Program::compileProgram(Circuit& circuit, const Subnet& nodes, ResetValueSource& resetValues) {
    // The pointer doubles as the mark of a compiled program.
    TSVL_CHECK(m_resetValueSource == nullptr, "A simulator compiles only once!");
    m_resetValueSource = &resetValues;

    for (const BaseNode* node : nodes)
        node->assertValidity();
    m_data.mapping.allocate(nodes);
    m_data.clockPins = extractClockPins(circuit, nodes);

    const Schedule schedule = scheduleNodes(m_data.mapping);
    // Nodes that found no place in the order wait for each other's results, so they are reported
    // before anything is lowered.
    if (!schedule.remaining.empty())
        reportCombinationalLoop(circuit, nodes, m_data.mapping, schedule.remaining);

    m_resetDomains.resize(m_data.clockPins.resetPins.size());
    for (const MappedNode* mapped : schedule.ordered)
        listHookedNode(*mapped);

    std::vector<Operation> operations = lowerNodes(schedule.ordered, m_data);
    // Lowering can add words of its own, so the state gets its size only now.
    m_data.state.resize(m_data.mapping.getFullStateWidth());
    m_executionBlock = ExecutionBlock(std::move(operations), m_data.state.getNumBlocks());
}

// Memories are left out because their content is powered on through `m_data.memories`. A node with
// two clocks is entered once for each, together with the slot, so that its hook can tell which
// reset changed. Slots without a clock are skipped.
void Program::listHookedNode(const MappedNode& mapped) {
    const BaseNode* node = mapped.node;
    if (node->is<Node_Memory>() || node->is<Node_External>())
        return;

    m_powerOnNodes.push_back(&mapped);
    if (const auto* tap = nodeCast<Node_SignalTap>(node); tap && tap->getLevel() != Node_SignalTap::LVL_SILENT)
        m_taps.push_back(&mapped);
    for (size_t slot = 0; slot < node->getClocks().size(); ++slot)
        if (const Clock* clock = node->getClocks()[slot])
            m_resetDomains[m_data.clockPins.clockToResetPin.at(clock)].push_back({&mapped, slot});
}

void Program::powerOn() {
    BitVectorState& state = m_data.state;
    // This also covers a program that was not compiled, whose reset value source is still null.
    if (state.size() == 0)
        return;
    state.setRange(VALUE, 0, state.size(), false);
    state.setRange(DEFINED, 0, state.size(), false);
    // Clearing the state wiped the two constant words too, so they are set again before any logic
    // reads them.
    state.setRange(DEFINED, m_data.zeros, 64, true);
    state.setRange(DEFINED, m_data.ones, 64, true);
    state.setRange(VALUE, m_data.ones, 64, true);

    for (auto& [node, content] : m_data.memories)
        content.powerOn();
    for (const MappedNode* mapped : m_powerOnNodes)
        mapped->node->simulatePowerOn(m_data.callbacks, state, mapped->internal.data(), mapped->outputs.data(),
                                      *m_resetValueSource);
    // The hooks above must have run, since the outputs hold their reset values from then on.
    for (const auto& [offset, output] : m_data.resetValues)
        state.copyRange(offset, state, output.offset, output.width);
    m_executionBlock.wakeAll();
}

void Program::changeReset(size_t resetPin, bool high) {
    for (const auto& [mapped, clockPort] : m_resetDomains[resetPin])
        mapped->node->simulateResetChange(m_data.callbacks, m_data.state, mapped->internal.data(),
                                          mapped->outputs.data(), clockPort, high, *m_resetValueSource);
    // The hooks wrote to the state behind the back of the execution block, which cannot tell what
    // changed.
    m_executionBlock.wakeAll();
}

void Program::setInputPin(const Node_Pin& pin, const BitVectorState& value) {
    const MappedNode* mapped = m_data.mapping.find(&pin);
    if (!mapped)
        utils::throwInternalError(__FILE__, __LINE__, "it != m_program.m_stateMapping.nodeToInternalOffset.end()");
    pin.setState(m_data.state, mapped->internal.data(), value);
    // A 70-bit value whose state starts at bit 128 wakes the readers of words 2 and 3.
    for (size_t word = 0; word < value.getNumBlocks(); ++word)
        m_executionBlock.wakeReadersOf(mapped->internal[0] / 64 + word);
}

// Latching follows the logic so that it captures settled inputs. Registers on a common edge then
// read latched words and not each other's new outputs.
void Program::evaluate() {
    m_executionBlock.run(LOGIC_PHASE, m_data.state);
    m_executionBlock.run(LATCH_PHASE, m_data.state);
}

// The taps read their inputs from the state, so `evaluate` must have run since the last change.
void Program::commit() {
    for (const MappedNode* tap : m_taps)
        tap->node->simulateCommit(m_data.callbacks, m_data.state, tap->internal.data(), tap->inputs.data());
}

// The view points into the state and changes with it. An output of 70 bits at offset 128 is seen
// as two words from word 2 on.
ValueView Program::viewOutput(NodePort output) const {
    const Placement placement = m_data.mapping.findOutput(output);
    if (placement.width == 0)
        return {};
    const size_t first = placement.offset / 64;
    const size_t count = utils::divideRoundingUp(placement.width, 64);
    return {{m_data.state.data(VALUE) + first, count}, {m_data.state.data(DEFINED) + first, count}, placement.width};
}

BitVectorState Program::getInternalState(const BaseNode* node, size_t index) const {
    const MappedNode* mapped = m_data.mapping.find(node);
    if (!mapped)
        return {};
    const std::vector<size_t> sizes = node->getInternalStateSizes();
    TSVL_CHECK(index < sizes.size());
    // A memory's content lives in its pages and not in the flat state.
    if (node->is<Node_Memory>())
        return m_data.memories.at(node).copy();
    return m_data.state.extract(mapped->internal[index], sizes[index]);
}

std::optional<size_t> Program::findClockPin(const Clock* clock) const {
    return findPin(m_data.clockPins.clockToClockPin, clock);
}

std::optional<size_t> Program::findResetPin(const Clock* clock) const {
    return findPin(m_data.clockPins.clockToResetPin, clock);
}

} // namespace tsvl::sim
