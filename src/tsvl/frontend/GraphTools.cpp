/*
 * Attaches frontend signals to connections of an existing graph. The get functions only read an
 * input's driver, while the hook functions also rewire: the "before" forms reconnect a single
 * input, the "after" forms move all consumers through spliceAfter. The overloads that take a node
 * forward to port 0.
 */
#include "tsvl/frontend/GraphTools.h"

#include "tsvl/frontend/DesignScope.h"
#include "tsvl/hlim/GraphTools.h"
#include "tsvl/simulation/StaticEvaluation.h"
#include "tsvl/utils/Exceptions.h"

namespace tsvl {

namespace {

hlim::NodePort driverOf(hlim::NodePort input) {
    return input.node->getDriver(input.port);
}

SignalReadPort readConnected(hlim::NodePort input) {
    const hlim::NodePort driver = driverOf(input);
    TSVL_DESIGN_CHECK(driver.node != nullptr);
    return SignalReadPort(driver);
}

void spliceAfter(hlim::NodePort output, ElementarySignal& hook) {
    // The consumers must move first. Assigning the hook makes it a consumer of `output` too, so
    // moving them afterwards would feed the hook from itself.
    output.node->moveConsumers(output.port, hook.outPort());
    hook.assign(SignalReadPort(output));
}

} // namespace

Bit getBitBefore(hlim::NodePort input) {
    return Bit(readConnected(input));
}

Bit getBitBefore(hlim::NodePort input, const Bit& defaultValue) {
    return driverOf(input).node ? getBitBefore(input) : Bit(defaultValue);
}

BVec getBVecBefore(hlim::NodePort input) {
    return BVec(readConnected(input));
}

BVec getBVecBefore(hlim::NodePort input, const BVec& defaultValue) {
    return driverOf(input).node ? getBVecBefore(input) : BVec(defaultValue);
}

Bit hookBitBefore(hlim::NodePort input) {
    // Without a driver the hook stays unassigned, and the input then waits for whatever the caller
    // assigns to it.
    Bit hook;
    if (const hlim::NodePort driver = driverOf(input); driver.node) {
        TSVL_DESIGN_CHECK(getOutputConnectionType(driver).interpretation == hlim::ConnectionType::BOOL,
                          internal::NOT_A_BIT);
        hook.assign(SignalReadPort(driver));
    }
    input.node->connectInput(input.port, hook.outPort());
    return hook;
}

BVec hookBVecBefore(hlim::NodePort input) {
    // A null node is treated like an unconnected input here. Both are refused, because a vector's
    // width has to come from its driver, whereas a bit needs none.
    const hlim::NodePort driver = input.node ? driverOf(input) : hlim::NodePort{};
    if (!driver.node)
        utils::throwDesignError(__FILE__, __LINE__, "input.node != nullptr",
                                "Can't bvec-hook unconnected input, can't figure out width!");
    TSVL_DESIGN_CHECK(getOutputConnectionType(driver).interpretation == hlim::ConnectionType::BITVEC,
                      internal::NOT_A_BVEC);
    // Reads the old driver before the input is reconnected; afterwards the input's driver would be
    // the hook.
    BVec hook{SignalReadPort(driver)};
    input.node->connectInput(input.port, hook.outPort());
    return hook;
}

Bit hookBitAfter(hlim::NodePort output) {
    TSVL_DESIGN_CHECK(getOutputConnectionType(output).interpretation == hlim::ConnectionType::BOOL,
                      internal::NOT_A_BIT);
    Bit hook;
    spliceAfter(output, hook);
    return hook;
}

BVec hookBVecAfter(hlim::NodePort output) {
    TSVL_DESIGN_CHECK(getOutputConnectionType(output).interpretation == hlim::ConnectionType::BITVEC,
                      internal::NOT_A_BVEC);
    // Created from the width alone, because spliceAfter needs the hook's port before the hook may
    // read `output`.
    BVec hook(BitWidth(getOutputWidth(output)));
    spliceAfter(output, hook);
    return hook;
}

Bit hookBitBefore(hlim::BaseNode* node) {
    return hookBitBefore({node, 0});
}

BVec hookBVecBefore(hlim::BaseNode* node) {
    return hookBVecBefore({node, 0});
}

Bit hookBitAfter(hlim::BaseNode* node) {
    return hookBitAfter({node, 0});
}

BVec hookBVecAfter(hlim::BaseNode* node) {
    return hookBVecAfter({node, 0});
}

sim::BitVectorState evaluateStatically(hlim::NodePort output) {
    // Uses the circuit of the current node group, so a design must be active even though the port
    // already names its node.
    return hlim::evaluateStatically(DesignScope::requireCircuit(), output);
}

sim::BitVectorState evaluateStatically(const ElementarySignal& signal) {
    return evaluateStatically(signal.readPort());
}

hlim::Node_Pin* getInputPin(const ElementarySignal& signal) {
    return hlim::findInputPin(signal.readPort());
}

hlim::Node_Pin* getOutputPin(const ElementarySignal& signal) {
    return hlim::findOutputPin(signal.readPort());
}

} // namespace tsvl
