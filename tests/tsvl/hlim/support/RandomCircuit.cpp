/*
 * Grows a random circuit by picking operands from a pool of values made so far and adding the
 * results to the pool. The constructor starts the pool with two pins, adds operations by weighted
 * lot, then connects the registers' data and gives pins to values that lead nowhere. As operands
 * exist before the node that uses them, only the registers' late data inputs can close a loop. One
 * generator makes the choices, so adding, dropping or reordering a draw changes what a seed stands
 * for.
 */
#include "tsvl/hlim/support/RandomCircuit.h"

#include "tsvl/hlim/coreNodes/Node_Pin.h"
#include "tsvl/hlim/coreNodes/Node_Register.h"
#include "tsvl/hlim/supportNodes/Node_MemPort.h"

#include <algorithm>

namespace tsvl::test {

using namespace hlim;

namespace {

constexpr ConnectionType BIT{ConnectionType::BOOL, 1};

constexpr ConnectionType vectorOf(size_t width) {
    return {ConnectionType::BITVEC, width};
}

} // namespace

RandomCircuit::RandomCircuit(uint64_t seed, RandomCircuitOptions options)
    : m_options(std::move(options)), m_random(seed) {
    addClocks();
    addGroups();
    // Operations such as addSignal draw from m_values directly, and anyOf would take a remainder
    // by zero on an empty list.
    offer(inputBit());
    offer(input(std::ranges::max(m_options.widths)));
    for (size_t i = 0; i < m_options.numOperations; ++i)
        addOperation();
    driveRegisters();
    addOutputs();
    // Last, as the steps before may still make pins. Kept as numbers, so that nextStimulus does
    // not depend on the pins after the circuit is rewritten.
    for (const Node_Pin* pin : inputs)
        m_inputWidths.push_back(pin->getConnectionType().width);
}

// Goes on with the generator that built the circuit, so two twins stay in step only if asked
// equally often.
std::vector<sim::BitVectorState> RandomCircuit::nextStimulus() {
    std::vector<sim::BitVectorState> values;
    for (const size_t width : m_inputWidths)
        values.push_back(randomBits(width, true));
    return values;
}

sim::BitVectorState RandomCircuit::randomBits(size_t width, bool mayBeUndefined) {
    // Even chances alone would never give equal operands, long carries or small numbers.
    enum Pattern { ZEROS, ONES, SMALL, NUM_PATTERNS = 8 };
    // Outcomes 3 to 7 have no pattern, so five in eight values are plain coin tosses; SMALL keeps
    // bits 0 to 2, for values up to 7.
    const size_t pattern = below(NUM_PATTERNS);
    // Undefined bits spread quickly, and would leave little to compare if they were common.
    const size_t undefinedOneIn = mayBeUndefined && m_options.undefinedValues && oneIn(16) ? 1 + below(8) : 0;

    sim::BitVectorState bits(width);
    for (size_t i = 0; i < width; ++i) {
        const bool zero = pattern == ZEROS || (pattern == SMALL && i >= 3);
        bits.set(sim::DefaultConfig::VALUE, i, pattern == ONES || (!zero && oneIn(2)));
        // At 1 the whole value is undefined, at 8 about one bit in eight; 0 means no undefined
        // bits.
        bits.set(sim::DefaultConfig::DEFINED, i, undefinedOneIn == 0 || !oneIn(undefinedOneIn));
    }
    return bits;
}

ConnectionType RandomCircuit::randomVectorType(size_t maxWidth) {
    return vectorOf(std::min(anyOf(m_options.widths), maxWidth));
}

ConnectionType RandomCircuit::randomType() {
    return oneIn(4) ? BIT : randomVectorType();
}

bool RandomCircuit::allowsZeroWidth() const {
    return std::ranges::min(m_options.widths) == 0;
}

NodePort RandomCircuit::offer(NodePort value) {
    const Type type = getOutputConnectionType(value);
    m_valuesByType[{type.interpretation, type.width}].push_back(value);
    m_values.push_back(value);
    return value;
}

NodePort RandomCircuit::pick(Type type) {
    const std::vector<NodePort>& candidates = m_valuesByType[{type.interpretation, type.width}];
    if (candidates.empty() || oneIn(5))
        return offer(makeSource(type));
    // Favouring recent values gives deep logic, and nested multiplexers that share their conditions.
    const size_t reach = oneIn(2) ? std::min<size_t>(candidates.size(), 2) : candidates.size();
    // With ten candidates, a reach of 2 gives index 9 or 8, and a reach of 10 any of them.
    return candidates[candidates.size() - 1 - below(reach)];
}

NodePort RandomCircuit::pickOrLeaveOpen(Type type) {
    if (m_options.unconnectedInputs && oneIn(40))
        return m_options.signals && oneIn(2) ? undriven(type) : NodePort{};
    return pick(type);
}

NodePort RandomCircuit::pickEnable() {
    return oneIn(2) ? pick(BIT) : NodePort{};
}

NodePort RandomCircuit::makeSource(Type type) {
    switch (below(4)) {
    case 0: return constant(randomBits(type.width, true), type.interpretation);
    // Draws from m_values directly rather than through pick, so making a source does not call for
    // further sources.
    case 1: return makeRewire(type);
    default: {
        // Pins go into the root group whatever group the operation is in; the old group must
        // return for the nodes that follow.
        NodeGroup* const current = std::exchange(group, circuit.getRootNodeGroup());
        const NodePort pin = input(type);
        group = current;
        return pin;
    }
    }
}

NodePort RandomCircuit::makeRewire(Type type) {
    std::vector<NodePort> sources(1 + below(3));
    for (NodePort& source : sources)
        source = anyOf(m_values);

    RewireOperation operation;
    // Each round adds at least one bit, so the loop ends, and width 0 gives an operation without
    // parts. For 8 bits from a source of 3, one round may take all 3 and the next fill the other 5
    // with a constant.
    for (size_t missing = type.width; missing != 0; missing = type.width - operation.getWidth()) {
        const size_t index = below(sources.size());
        const size_t available = getOutputWidth(sources[index]);
        size_t width = oneIn(2) ? missing : 1 + below(missing);
        if (available == 0 || oneIn(6)) {
            operation.addConstant(oneIn(2) ? OutputRange::CONST_ONE : OutputRange::CONST_ZERO, width);
            continue;
        }
        width = std::min(width, available);
        operation.addInput(index, oneIn(2) ? 0 : below(available - width + 1), width);
    }
    // Only now, as the loop needed the widths of the sources; the first source stays connected.
    if (m_options.unconnectedInputs && sources.size() > 1 && oneIn(20))
        sources.back() = {};
    return rewire(sources, std::move(operation), type.interpretation);
}

NodePort RandomCircuit::makeResetValue(Type type) {
    // Built from constants without offering them, so later operations cannot share them, and
    // without undefined bits.
    NodePort value = constant(randomBits(type.width, false), type.interpretation);
    if (m_options.computedResetValues && oneIn(4))
        value = logic(Node_Logic::XOR, value, constant(randomBits(type.width, false), type.interpretation));
    return m_options.signals && oneIn(4) ? signal(value) : value;
}

NodePort RandomCircuit::pickSecondOperand(Type first) {
    const bool mixed = m_options.mixedOperandWidths && first != BIT && oneIn(4);
    return pickOrLeaveOpen(mixed ? randomVectorType(64) : first);
}

void RandomCircuit::addClocks() {
    Clock* root = clock(ResetType(below(3)));
    root->setTriggerEvent(m_options.triggerEvent);
    root->getRegAttribs().resetActive = RegisterAttributes::Active(below(2));
    // The root must stay first, since getClock returns the front and the memory ports use it.
    m_clocks.push_back(root);
    if (!m_options.mixedResetTypes)
        return;

    for (const ResetType type : {ResetType::SYNCHRONOUS, ResetType::ASYNCHRONOUS, ResetType::NONE}) {
        if (type == root->getRegAttribs().resetType)
            continue;
        m_clocks.push_back(circuit.createDerivedClock(root));
        m_clocks.back()->getRegAttribs().resetType = type;
    }
}

void RandomCircuit::addGroups() {
    m_groups.push_back(group);
    // Adds unit1 to unit3, each below a random earlier group; without the option the root stays
    // the only choice.
    while (m_options.groups && m_groups.size() < 4) {
        NodeGroup* child = anyOf(m_groups)->addChildNodeGroup(NodeGroup::GroupType::ENTITY);
        child->setName("unit" + std::to_string(m_groups.size()));
        m_groups.push_back(child);
    }
}

void RandomCircuit::addOperation() {
    struct Operation {
        void (RandomCircuit::*add)();
        size_t weight;
        bool allowed = true;
    };
    const Operation operations[] = {
        {&RandomCircuit::addLogic, 6},
        {&RandomCircuit::addArithmetic, 3},
        {&RandomCircuit::addCompare, 3},
        {&RandomCircuit::addShift, 2, m_options.shifts},
        {&RandomCircuit::addTwoWayMultiplexer, 6},
        {&RandomCircuit::addWideMultiplexer, 2, m_options.wideMultiplexers},
        {&RandomCircuit::addPriorityConditional, 1, m_options.priorityConditionals},
        {&RandomCircuit::addRewire, 3},
        {&RandomCircuit::addSignal, 4, m_options.signals},
        {&RandomCircuit::addRegister, 4, m_options.registers},
        {&RandomCircuit::addMemory, 1, m_options.memories},
    };
    // An operation lies in here as often as its weight: with all allowed there are 35 lots, 6 of
    // them for addLogic.
    std::vector<void (RandomCircuit::*)()> lots;
    for (const Operation& operation : operations)
        lots.insert(lots.end(), operation.allowed ? operation.weight : 0, operation.add);

    group = anyOf(m_groups);
    (this->*anyOf(lots))();
}

void RandomCircuit::addLogic() {
    const Type type = randomType();
    const auto op = Node_Logic::Op(below(Node_Logic::NOT + 1));
    // Picked in its own statement, as the order in which arguments are evaluated is unspecified
    // and could change the draws between compilers.
    const NodePort a = pick(type);
    offer(logic(op, a, op == Node_Logic::NOT ? NodePort{} : pickOrLeaveOpen(type)));
}

void RandomCircuit::addArithmetic() {
    std::vector ops{Node_Arithmetic::ADD, Node_Arithmetic::SUB};
    if (m_options.multiplication)
        ops.push_back(Node_Arithmetic::MUL);
    // One of the two, so that division is no likelier than each other op.
    if (m_options.division)
        ops.push_back(oneIn(2) ? Node_Arithmetic::DIV : Node_Arithmetic::REM);
    const Node_Arithmetic::Op op = anyOf(ops);
    const Type type = randomVectorType(64);
    const NodePort a = pick(type);
    offer(arithmetic(op, a, pickSecondOperand(type)));
}

void RandomCircuit::addCompare() {
    const Type type = oneIn(6) ? BIT : randomVectorType(64);
    const auto op = Node_Compare::Op(below((type == BIT ? Node_Compare::NEQ : Node_Compare::GEQ) + 1));
    const NodePort a = pick(type);
    offer(compare(op, a, pickSecondOperand(type)));
}

void RandomCircuit::addShift() {
    const auto direction = Node_Shift::Direction(below(2));
    const auto kind = Node_Shift::Kind(below(Node_Shift::ROTATE + 1));
    const NodePort operand = pick(randomVectorType());
    // Mostly up to 7 bits, so up to 127: random amounts of many more bits would nearly always
    // exceed the operand's width.
    offer(shift(direction, kind, operand, pickOrLeaveOpen(randomVectorType(oneIn(4) ? 64 : 7))));
}

void RandomCircuit::addTwoWayMultiplexer() {
    const Type type = randomType();
    const NodePort selector = pickOrLeaveOpen(BIT);
    offer(mux(selector, {pickOrLeaveOpen(type), pick(type)}));
}

void RandomCircuit::addWideMultiplexer() {
    const Type type = randomType();
    const size_t selectorWidth = allowsZeroWidth() ? below(4) : 1 + below(3);
    const size_t numAddressable = size_t{1} << selectorWidth;
    // Three selector bits address 8 inputs; fewer are made only with undefinedValues, as the
    // selector can then be out of range.
    std::vector<NodePort> data(m_options.undefinedValues && oneIn(3) ? 1 + below(numAddressable) : numAddressable);
    for (NodePort& choice : data)
        choice = &choice == &data.front() ? pick(type) : pickOrLeaveOpen(type);
    offer(mux(pick(vectorOf(selectorWidth)), data));
}

void RandomCircuit::addPriorityConditional() {
    const Type type = randomType();
    std::vector<Choice> choices(below(4));
    for (Choice& choice : choices)
        choice = {pickOrLeaveOpen(BIT), pick(type)};
    offer(priority(choices, pick(type)));
}

void RandomCircuit::addRewire() {
    offer(makeRewire(randomType()));
}

void RandomCircuit::addSignal() {
    const NodePort driver = anyOf(m_values);
    offer(signal(driver, oneIn(2) ? "wire" + std::to_string(m_values.size()) : ""));
}

void RandomCircuit::addRegister() {
    const Type type = randomType();
    const NodePort resetValue = m_options.undefinedValues && oneIn(4) ? NodePort{} : makeResetValue(type);
    const NodePort enable = pickEnable();
    const NodePort output = reg(anyOf(m_clocks), {}, resetValue, enable);
    // The data input is still open until driveRegisters, and offer needs the type to file the
    // output.
    output.node->setOutputConnectionType(0, type);
    m_registers.push_back(offer(output));
}

void RandomCircuit::addMemory() {
    const size_t width = std::max<size_t>(anyOf(m_options.widths), 1);
    const size_t addressWidth = allowsZeroWidth() ? below(4) : 1 + below(3);
    const bool ragged = m_options.undefinedValues && addressWidth >= 2 && oneIn(3);
    // Ragged drops the last word: 3 address bits and width 8 give 7 * 8 = 56 bits, and address 7
    // lies outside.
    const size_t size = ((size_t{1} << addressWidth) - ragged) * width;
    Node_Memory* storage =
        memory(m_options.undefinedValues && oneIn(4) ? sim::BitVectorState(size) : randomBits(size, true));

    const size_t numPorts = 1 + below(4);
    // At least one port reads, or the values written would not reach an output.
    const size_t certainReader = below(numPorts);
    for (size_t i = 0; i < numPorts; ++i) {
        const NodePort address = pick(vectorOf(addressWidth));
        if (i == certainReader || oneIn(3)) {
            const NodePort enable = m_options.undefinedValues && oneIn(4) ? pick(BIT) : NodePort{};
            offer(readPort(storage, getClock(), address, width, enable));
        } else {
            const NodePort data = pick(vectorOf(width));
            const NodePort writeEnable = pickEnable();
            writePort(storage, getClock(), address, data, writeEnable, pickEnable());
        }
    }
}

void RandomCircuit::driveRegisters() {
    // Last of all, so that registers feed back on themselves and on each other.
    for (const NodePort& output : m_registers) {
        group = output.node->getGroup();
        const Type type = getOutputConnectionType(output);
        NodePort data = pickOrLeaveOpen(type);
        if (oneIn(4)) {
            const NodePort condition = pick(BIT);
            // The register's own output as one choice makes it hold its value under the condition,
            // in either polarity.
            data = oneIn(2) ? mux(condition, {output, data}) : mux(condition, {data, output});
        }
        nodeCast<Node_Register>(output.node)->connectInput(Node_Register::DATA, data);
    }
}

void RandomCircuit::addOutputs() {
    group = circuit.getRootNodeGroup();
    // Registers get a pin even when used, since one may feed only itself or a ring of registers
    // and so never be seen.
    for (const NodePort& value : m_values)
        if (value.node->getDirectlyDriven(value.port).empty() || value.node->is<Node_Register>() || oneIn(10))
            output(value);
}

} // namespace tsvl::test
