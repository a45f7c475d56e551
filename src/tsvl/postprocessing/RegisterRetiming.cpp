/*
 * Moves registers across logic by adding new ones on one side of it and taking the old ones out of
 * the paths on the other. Both directions follow the same order: walk from an output to find the
 * logic to shift and the registers that bound it, list the signals that cross its border, simulate
 * them at power-on, and change the circuit last. The simulated values become the new registers'
 * reset values, so they must be read while the old registers are still in place. The critical path
 * search repeats the forward direction, with fresh delay estimates in each round.
 */
#include "tsvl/postprocessing/RegisterRetiming.h"

#include "tsvl/hlim/SignalDelay.h"
#include "tsvl/hlim/coreNodes/Node_Register.h"
#include "tsvl/hlim/coreNodes/Node_Signal.h"
#include "tsvl/hlim/supportNodes/Node_MemPort.h"
#include "tsvl/postprocessing/DefinedBits.h"
#include "tsvl/postprocessing/NodeBuilder.h"
#include "tsvl/postprocessing/RetimingArea.h"
#include "tsvl/simulation/ReferenceSimulator.h"
#include "tsvl/utils/Exceptions.h"

#include <iostream>
#include <map>
#include <sstream>

namespace tsvl::hlim {

namespace {

/// The signals that cross the border of an area, each with the inputs on the other side that it drives.
using Crossings = std::map<NodePort, std::vector<NodePort>>;
using PowerOnValues = std::map<NodePort, sim::BitVectorState>;

/// Dependencies, reset values and a memory's initialisation network are the same in every cycle.
bool carriesTimedValue(NodePort driver, NodePort consumer) {
    if (!driver.node || outputIsDependency(driver) || driver.node->is<Node_Memory>())
        return false;
    if (consumer.node->is<Node_Register>())
        return consumer.port != Node_Register::RESET_VALUE;
    return !consumer.node->is<Node_Memory>();
}

// Looks through signal nodes, so a constant that merely passes through a named signal counts too.
// `output` must have a node.
bool isConstant(NodePort output) {
    return isNode<Node_Constant>(output.node->is<Node_Signal>() ? output.node->getNonSignalDriver(0).node
                                                                : output.node);
}

// Consumers are grouped by the output that drives them, so an output read by three nodes outside
// the area gets one register, not three. Consumers inside the area are left out, as they shift
// together with the signal.
Crossings signalsLeaving(const Subnet& area) {
    Crossings signals;
    for (BaseNode* node : area)
        for (size_t output = 0; output < node->getNumOutputPorts(); ++output)
            for (const NodePort consumer : node->getDirectlyDriven(output))
                if (!area.contains(consumer.node) && carriesTimedValue({node, output}, consumer))
                    signals[{node, output}].push_back(consumer);
    return signals;
}

/// Those that need a register. Where the new registers have an enable, the area's own registers keep sharing it.
Crossings signalsEntering(const Subnet& area, bool newRegistersHaveEnable) {
    Crossings signals;
    for (BaseNode* node : area)
        for (size_t input = 0; input < node->getNumInputPorts(); ++input) {
            if (newRegistersHaveEnable && node->is<Node_Register>() && input == Node_Register::ENABLE)
                continue;
            const NodePort driver = node->getDriver(input);
            // `carriesTimedValue` has to come first: it rejects undriven inputs, and the tests
            // after it use the driver's node. Constants need no register because a cycle's delay
            // does not change them.
            if (carriesTimedValue(driver, {node, input}) && !area.contains(driver.node) && hasBits(driver) &&
                !isConstant(driver))
                signals[driver].push_back({node, input});
        }
    return signals;
}

// Evaluates `signals` and any extra `outputs` in the circuit as it stands. It has to run before
// registers are inserted or skipped, since the values are meant to be those that the old
// registers' reset values produce.
PowerOnValues evaluateAtPowerOn(Circuit& circuit, const Crossings& signals, std::set<NodePort> outputs = {}) {
    for (const auto& [signal, consumers] : signals)
        outputs.insert(signal);

    PowerOnValues values;
    if (outputs.empty())
        return values;
    sim::ReferenceSimulator simulator;
    simulator.compileStaticEvaluation(circuit, outputs);
    simulator.powerOn();
    for (const NodePort output : outputs)
        values[output] = simulator.getValueOfOutput(output);
    return values;
}

/// The group of a memory holds nothing but what the memory itself consists of.
NodeBuilder builderBehind(Circuit& circuit, NodePort signal) {
    NodeGroup* group = signal.node->getGroup();
    return {circuit, group && group->getGroupType() == NodeGroup::SFU ? group->getParent() : group};
}

/// Puts registers on signals and tells the caller's subnets of them. Either subnet may be null.
struct RegisterInserter {
    Circuit& circuit;
    Clock* clock;
    // Must hold an entry for each signal given to `insert`; the lookup there throws if one is
    // missing.
    const PowerOnValues& powerOnValues;
    Subnet* area;
    Subnet* createdNodes;

    // The new register resets to what the signal carried at power-on, so its consumers start with
    // the same value as before. If an AND gate is fed by registers that reset to 1 and 0, its
    // output starts at 0, and a register moved behind the gate resets to 0.
    Node_Register* insert(NodePort signal, const std::vector<NodePort>& consumers) const {
        const NodeBuilder build = builderBehind(circuit, signal);
        Node_Register* reg = build.createRegister(clock, {});
        reg->connectInput(Node_Register::DATA, signal);
        announce(reg);

        // A signal without a single defined bit gets a register without a reset value, as there is
        // no starting value to preserve.
        if (const sim::BitVectorState& value = powerOnValues.at(signal); sim::anyDefined(value)) {
            const NodePort resetValue = build.constant(value, getOutputConnectionType(signal).interpretation);
            reg->connectInput(Node_Register::RESET_VALUE, resetValue);
            announce(resetValue.node);
        }
        // `consumers` was collected before the register was attached to `signal`, so the
        // register's own data input is not in the list and cannot end up connected to its own
        // output.
        reconnect(consumers, {reg, 0});
        return reg;
    }

    void announce(BaseNode* node) const {
        for (Subnet* subnet : {area, createdNodes})
            if (subnet)
                subnet->add(node);
    }
};

/// Collects all reconnections first: where one register feeds another, a consumer must skip only the nearer one.
void skipRegisters(const SerialSet<Node_Register>& registers, const Subnet& consumersToMove) {
    // Say A feeds B, and both feed the area. The area's consumer of B must read A afterwards. If
    // it were reconnected at once, it would show up among A's consumers when A's turn came, and
    // would lose that register as well.
    std::vector<std::pair<NodePort, NodePort>> connections;
    for (const Node_Register* reg : registers)
        for (const NodePort consumer : reg->getDirectlyDriven(0))
            if (consumersToMove.contains(consumer.node))
                connections.emplace_back(consumer, reg->getDriver(Node_Register::DATA));

    for (const auto& [consumer, driver] : connections)
        consumer.node->connectInput(consumer.port, driver);
}

/// Gives the area a node to start from even when only registers read `output`, so that these are merged into one.
void funnelThroughSignal(Circuit& circuit, Subnet* area, NodePort output) {
    // Copied before the new signal is connected, because the signal then becomes a consumer of
    // `output` itself and would be made to drive its own input.
    std::vector<NodePort> consumers = output.node->getDirectlyDriven(output.port);
    if (consumers.size() < 2)
        return;
    auto* signal = builderBehind(circuit, output).create<Node_Signal>();
    signal->connectInput(output);
    reconnect(std::move(consumers), {signal, 0});
    if (area)
        area->add(signal);
}

// The walk has already refused areas with differing clocks, so the first register found speaks for
// all of them. Without registers, the paths may have ended in write ports, and one that was really
// reached supplies the clock. Null if there is neither.
Clock* clockOfBackwardRetiming(const SerialSet<Node_Register>& registersToBeRemoved,
                               const SerialSet<Node_MemPort>& writePorts, const Subnet& areaToBeRetimed) {
    if (!registersToBeRemoved.empty())
        return (*registersToBeRemoved.begin())->getClocks()[0];
    for (const Node_MemPort* port : writePorts)
        if (areaToBeRetimed.contains(port))
            return port->getClocks()[0];
    return nullptr;
}

// Looks through signal nodes. Collecting the outputs to simulate and looking up their values must
// both use this function, or the keys would not match.
NodePort resetValueOf(const Node_Register& reg) {
    return reg.getNonSignalDriver(Node_Register::RESET_VALUE);
}

/// What `keepsResetValue` compares.
std::set<NodePort> resetValuesAndInputs(const SerialSet<Node_Register>& registers) {
    std::set<NodePort> outputs;
    for (const Node_Register* reg : registers)
        if (resetValueOf(*reg).node)
            outputs.insert({resetValueOf(*reg), reg->getDriver(Node_Register::DATA)});
    return outputs;
}

/// Once the register is gone, its consumers start with what its input computes from the new registers' reset values.
bool keepsResetValue(const Node_Register& reg, const PowerOnValues& values) {
    // Without a reset value the register promised no starting value, so whatever its input
    // computes is acceptable. Such registers were not simulated either, so the lookups below would
    // fail for them.
    if (!resetValueOf(reg).node)
        return true;
    // A register that resets to 1 while its input works out as 0 at power-on cannot go: its
    // consumers would start with 0.
    const sim::BitVectorState& resetValue = values.at(resetValueOf(reg));
    const sim::BitVectorState& inputValue = values.at(reg.getDriver(Node_Register::DATA));
    TSVL_CHECK(resetValue.size() == inputValue.size());
    return hasDefinedBitsOf(inputValue, resetValue);
}

// Call this only for a register that `keepsResetValue` turned down. Such a register has a reset
// value, so both lookups find an entry.
[[noreturn]] void throwIncompatibleReset(NodePort output, const Node_Register& reg, const PowerOnValues& values) {
    std::ostringstream reason;
    reason << "One of the registers that would have to be removed " << describeWithId(reg)
           << " can not be retimed because its reset value is not compatible with its input uppon reset.\n"
           << describeOrigin("Register from:", reg) << "Reset value: " << values.at(resetValueOf(reg)) << '\n'
           << "Value uppon reset: " << values.at(reg.getDriver(Node_Register::DATA)) << '\n';
    throwRetimingError(RetimingDirection::BACKWARD, output, reason.str());
}

bool retimeBackwardWithin(Circuit& circuit, Subnet* area, const SerialSet<Node_MemPort>& retimeableWritePorts,
                          Subnet& areaToBeRetimed, NodePort output, bool ignoreHeldReferences, bool throwOnFailure,
                          Subnet* createdNodes) {
    funnelThroughSignal(circuit, area, output);

    SerialSet<Node_Register> registersToBeRemoved;
    if (!determineAreaToRetimeBackward(circuit, area, output, retimeableWritePorts, areaToBeRetimed,
                                       registersToBeRemoved, ignoreHeldReferences, throwOnFailure))
        return false;
    // No logic lies between `output` and the registers, so moving them would put them back where
    // they are. Several registers on one output do not end up here, because the signal inserted
    // above is then part of the area.
    if (areaToBeRetimed.empty())
        return true;

    Clock* clock = clockOfBackwardRetiming(registersToBeRemoved, retimeableWritePorts, areaToBeRetimed);
    TSVL_CHECK(clock != nullptr);
    // The walk accepts only removable registers that share one enable, so the first can stand for
    // all of them.
    const Node_Register* model = registersToBeRemoved.empty() ? nullptr : *registersToBeRemoved.begin();
    const bool hasEnable = model && model->getNonSignalDriver(Node_Register::ENABLE).node;

    const Crossings signals = signalsEntering(areaToBeRetimed, hasEnable);
    const PowerOnValues values = evaluateAtPowerOn(circuit, signals, resetValuesAndInputs(registersToBeRemoved));
    // All reset values are checked before the first register is inserted, so a refusal cannot
    // leave the circuit half retimed.
    for (const Node_Register* reg : registersToBeRemoved) {
        if (keepsResetValue(*reg, values))
            continue;
        if (throwOnFailure)
            throwIncompatibleReset(output, *reg, values);
        return false;
    }

    const RegisterInserter inserter{circuit, clock, values, area, createdNodes};
    for (const auto& [signal, consumers] : signals) {
        Node_Register* reg = inserter.insert(signal, consumers);
        if (hasEnable)
            reg->connectInput(Node_Register::ENABLE, model->getDriver(Node_Register::ENABLE));
    }
    // Comes after the insertion, for the sake of loops. Where a register R feeds an adder that
    // feeds R, the new register first reads R, and this step then makes it read the adder. The
    // loop keeps exactly one register.
    for (Node_Register* reg : registersToBeRemoved)
        reg->bypassOutputToInput(0, Node_Register::DATA);
    return true;
}

struct TimedBit {
    NodePort output;
    size_t bit = 0;
    float delay = 0;
};

// The first of several equally slow bits wins. If no delay is above 0 the result has an empty
// output, which `findSplitPoint` passes on and which ends the search for paths to cut.
TimedBit findSlowestBit(const Subnet& subnet, const SignalDelay& delays) {
    TimedBit slowest;
    for (BaseNode* node : subnet)
        for (size_t output = 0; output < node->getNumOutputPorts(); ++output) {
            const std::span<const float> bits = delays.getDelay({node, output});
            for (size_t bit = 0; bit < bits.size(); ++bit)
                if (bits[bit] > slowest.delay)
                    slowest = {{node, output}, bit, bits[bit]};
        }
    return slowest;
}

/// The output on the critical path to `end` whose delay is nearest to `splitTime`; empty if the path ends before it.
NodePort findSplitPoint(SignalDelay& delays, TimedBit end, float splitTime) {
    // Walks upstream one critical input at a time, so the delay normally shrinks with each step.
    // For a path of 10 and a split at 5, the walk passes the outputs at 10 and 7 and stops at the
    // first one below 5, or earlier by the midpoint test.
    TimedBit current = end;
    while (current.output.node && current.delay >= splitTime) {
        const CriticalInput input =
            current.output.node->estimateSignalDelayCriticalInput(delays, current.output.port, current.bit);
        // The path starts at this node while its delay is still at or above the split time, so
        // there is no earlier output to cut at.
        if (input.port == NO_CRITICAL_INPUT)
            return {};
        const NodePort driver = current.output.node->getDriver(input.port);
        if (!driver.node)
            return {};

        // The midpoint decides which of two neighbours is nearer to the split. For a split at 5
        // between delays 7 and 2 the midpoint is 4.5, so the output at 7 is kept. Between 7 and 4
        // it is 5.5, so the walk moves on to the output at 4.
        const float driverDelay = delays.getDelay(driver)[input.bit];
        if (splitTime > (current.delay + driverDelay) / 2)
            break;
        current = {driver, input.bit, driverDelay};
    }
    return current.output;
}

} // namespace

// Finding no register to move returns false even with `throwOnFailure`; only a refusal by the walk
// throws.
bool retimeForward(Circuit& circuit, Subnet& area, NodePort output, const RetimingOptions& options) {
    Subnet areaToBeRetimed;
    SerialSet<Node_Register> registersToBeRemoved;
    if (!determineAreaToRetimeForward(circuit, &area, output, areaToBeRetimed, registersToBeRemoved,
                                      options.ignoreHeldReferences, options.throwOnFailure) ||
        registersToBeRemoved.empty())
        return false;

    const Crossings signals = signalsLeaving(areaToBeRetimed);
    const PowerOnValues values = evaluateAtPowerOn(circuit, signals);
    // Taken before the insertion, as the new registers would cut the combinational paths that this
    // follows. That is why the loop below looks up the node driving each new register and not the
    // register itself.
    const Subnet locked =
        options.lockNewRegistersBehindOutput ? Subnet::combinationalFanOut(std::span(&output, 1)) : Subnet();

    Clock* clock = (*registersToBeRemoved.begin())->getClocks()[0];
    const RegisterInserter inserter{circuit, clock, values, &area, options.createdNodes};
    // Has to precede `skipRegisters`. When a register feeds an adder that feeds it back, the new
    // register goes between the adder and the old register, and the adder is then connected to the
    // new one. The other way round, the adder would be connected to its own output.
    for (const auto& [signal, consumers] : signals) {
        Node_Register* reg = inserter.insert(signal, consumers);
        if (locked.contains(signal.node))
            reg->removeFlags(Node_Register::ALLOW_RETIMING_FORWARD);
    }
    skipRegisters(registersToBeRemoved, areaToBeRetimed);
    return true;
}

bool retimeBackward(Circuit& circuit, Subnet& area, const SerialSet<Node_MemPort>& retimeableWritePorts,
                    Subnet& areaToBeRetimed, NodePort output, bool ignoreHeldReferences, bool throwOnFailure,
                    Subnet* createdNodes) {
    return retimeBackwardWithin(circuit, &area, retimeableWritePorts, areaToBeRetimed, output, ignoreHeldReferences,
                                throwOnFailure, createdNodes);
}

// The null area switches off the border test of the walk, and new nodes are then reported to
// `createdNodes` alone.
bool retimeBackward(Circuit& circuit, const SerialSet<Node_MemPort>& retimeableWritePorts, Subnet& areaToBeRetimed,
                    NodePort output, bool ignoreHeldReferences, bool throwOnFailure, Subnet* createdNodes) {
    return retimeBackwardWithin(circuit, nullptr, retimeableWritePorts, areaToBeRetimed, output, ignoreHeldReferences,
                                throwOnFailure, createdNodes);
}

void retimeToCriticalPath(Circuit& circuit, Subnet& subnet) {
    NodePort splitPoint;
    // The test for a register below also guarantees an end. Forward retiming to the output of a
    // register that may move finds that register but no logic, changes nothing and still returns
    // true, so the same split point would come up for ever.
    do {
        // Built anew in each round, since the retiming before it moved registers and so changed
        // the delays.
        SignalDelay delays;
        delays.compute(subnet);
        const TimedBit slowest = findSlowestBit(subnet, delays);
        const float splitTime = slowest.delay / 2;
        std::cout << "Critical path time: " << slowest.delay << " Attempting to split at " << splitTime << std::endl;
        splitPoint = findSplitPoint(delays, slowest, splitTime);
    } while (splitPoint.node && !splitPoint.node->is<Node_Register>() &&
             retimeForward(circuit, subnet, splitPoint, {.throwOnFailure = false}));
}

} // namespace tsvl::hlim
