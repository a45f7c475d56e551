/*
 * Holds back a write port's enable for a number of cycles after reset. delayWritePort() walks
 * backwards from the enable through signals and registers that serve nothing else, and each
 * register that resets to zero covers one cycle. Cycles left over are covered by a gate from
 * buildStartupGate(), inserted in front of the registers found.
 */
#include "tsvl/postprocessing/memory/WritePortDelay.h"

#include "tsvl/hlim/GraphTools.h"
#include "tsvl/hlim/coreNodes/Node_Register.h"
#include "tsvl/postprocessing/NodeBuilder.h"
#include "tsvl/postprocessing/memory/PortWiring.h"
#include "tsvl/simulation/StaticEvaluation.h"
#include "tsvl/utils/BitManipulation.h"

#include <algorithm>

namespace tsvl::hlim {

namespace {

/// The enable of a write port, the data input of a register and the input of a signal all have this index.
constexpr size_t PATH_INPUT = 0;

/// Whether `output` reaches nothing but `sink`, the nearest node on the enable path that is no signal.
bool drivesOnly(NodePort output, const BaseNode* sink) {
    return std::ranges::all_of(getNonSignalConsumers(output), [&](NodePort consumer) {
        return consumer.node == sink && (consumer.port == PATH_INPUT ||
                                         (sink->is<Node_MemPort>() && consumer.port == Node_MemPort::Inputs::wrEnable));
    });
}

bool resetsToZero(Circuit& circuit, const Node_Register& reg) {
    const NodePort driver = reg.getNonSignalDriver(Node_Register::RESET_VALUE);
    if (!driver.node)
        return false;
    // An undefined reset bit counts as not zero, so the caller replaces it.
    const sim::BitVectorState resetValue = evaluateStatically(circuit, driver);
    TSVL_CHECK(resetValue.size() == 1);
    return sim::allDefined(resetValue) && !resetValue.get(sim::DefaultConfig::VALUE, 0);
}

/// 0 in the first `cycles` cycles after reset, 1 ever after.
NodePort buildStartupGate(const NodeBuilder& build, Clock* clock, size_t cycles) {
    if (cycles == 1) {
        const NodePort started = build.delayed(build.constantBit(true), clock, build.constantBit(false));
        started.node->setComment("Register that generates a zero after reset and a one on all later cycles");
        return started;
    }

    // Counts down from cycles - 1 until it underflows into the extra top bit. For 3 cycles, a
    // 3-bit counter goes 2, 1, 0, 7, so bit 2 is 0 for three cycles and then 1.
    const size_t signBit = utils::Log2C(cycles);
    Node_Register* counter = build.createRegister(clock, build.constantVector(cycles - 1, signBit + 1));
    const NodePort count = build.named({counter, 0}, "delayedWrEnableCounter");
    const NodePort expired = build.named(build.bit(count, signBit), "delayedWrEnableCounterExpired");
    counter->connectInput(Node_Register::DATA, build.minusOne(count));
    // Stops the counter after the underflow; if it kept counting, the top bit would clear again
    // and block later writes.
    counter->connectInput(Node_Register::ENABLE, build.logicNot(expired));
    return expired;
}

} // namespace

void delayWritePort(Circuit& circuit, NodeGroup* group, Node_MemPort* writePort, size_t cycles) {
    const NodeBuilder build(circuit, group);
    setWriteEnable(writePort, writeEnableOf(writePort));

    std::vector<BaseNode*> path;
    const auto adoptPath = [&] {
        for (BaseNode* node : path)
            node->moveToGroup(group);
    };

    BaseNode* sink = writePort;
    BaseNode* front = writePort;
    while (cycles > 0) {
        const NodePort driver = front->getDriver(PATH_INPUT);
        auto* reg = nodeCast<Node_Register>(driver.node);
        const bool continuesPath = reg || (isNode<Node_Signal>(driver.node) && front->getNonSignalDriver(0).node);
        // A register that also feeds other logic ends the walk, because a changed reset value
        // would be visible there.
        if (!continuesPath || !drivesOnly(driver, sink))
            break;

        front = driver.node;
        path.push_back(front);
        if (!reg)
            continue;
        // The path is moved to the group only if something on it changes, here or through the gate
        // below.
        if (!resetsToZero(circuit, *reg)) {
            reg->connectInput(Node_Register::RESET_VALUE, build.constantBit(false));
            adoptPath();
        }
        sink = reg;
        --cycles;
    }
    if (cycles == 0)
        return;

    adoptPath();
    const NodePort gate = buildStartupGate(build, writePort->getClocks()[0], cycles);
    // The registers passed on the way delay the gate as well. For 3 cycles and two registers, they
    // block cycles 0 and 1, and the gate's single 0 arrives in cycle 2.
    front->connectInput(PATH_INPUT, build.logicAnd(gate, front->getDriver(PATH_INPUT)));
    // If no path was found, the gate sits directly at the enable input, and the write enable has
    // to follow it.
    writePort->connectWrEnable(writePort->getDriver(Node_MemPort::Inputs::enable));
}

} // namespace tsvl::hlim
