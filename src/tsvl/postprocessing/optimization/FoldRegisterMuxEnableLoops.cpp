/*
 * Finds registers whose data input reads a two-way multiplexer that feeds the register's own
 * output back on one port. The register then reads the other port directly, and its enable takes
 * over the selector. The multiplexer itself is left as it is for its other consumers.
 */
#include "tsvl/hlim/coreNodes/Node_Register.h"
#include "tsvl/postprocessing/NodeBuilder.h"
#include "tsvl/postprocessing/optimization/PassTools.h"
#include "tsvl/postprocessing/optimization/Passes.h"
#include "tsvl/postprocessing/optimization/TwoWayMuxes.h"

namespace tsvl::hlim {
namespace {

bool isBool(NodePort output) {
    return output.node && getOutputConnectionType(output) == ConnectionType{ConnectionType::BOOL, 1};
}

void foldEnableLoop(Circuit& circuit, Subnet& subnet, Node_Register& reg) {
    const BaseNode* mux = reg.getNonSignalDriver(Node_Register::DATA).node;
    const NodePort oldEnable = reg.getNonSignalDriver(Node_Register::ENABLE);
    // An undriven enable is accepted, but a driven one must be BOOL, since it becomes an operand
    // of the AND.
    if (!isTwoWayMux(mux) || !isBool(mux->getNonSignalDriver(Node_Multiplexer::SELECTOR_PORT)) ||
        (oldEnable.node && !isBool(oldEnable)))
        return;

    const auto [whenLow, whenHigh] = TWO_WAY_DATA_PORTS;
    // The second port is only assumed here; the check below confirms that it reads the register.
    const size_t holdPort = mux->getNonSignalDriver(whenLow).node == &reg ? whenLow : whenHigh;
    const size_t loadPort = otherDataPort(holdPort);
    if (mux->getNonSignalDriver(holdPort).node != &reg || !canBypassTo(*mux, loadPort))
        return;

    const NodeBuilder build(circuit, reg.getGroup());
    NodePort enable = mux->getDriver(Node_Multiplexer::SELECTOR_PORT);
    // With enable e, mux(s; d, reg) loads d while s is 0 and gives e AND NOT s; mux(s; reg, d)
    // gives e AND s.
    if (loadPort == whenLow) {
        enable = build.logicNot(enable);
        subnet.add(enable.node);
    }
    if (oldEnable.node) {
        enable = build.logicAnd(oldEnable, enable);
        subnet.add(enable.node);
    }
    reg.connectInput(Node_Register::DATA, mux->getDriver(loadPort));
    reg.connectInput(Node_Register::ENABLE, enable);
}

} // namespace

void foldRegisterMuxEnableLoops(Circuit& circuit, Subnet& subnet) {
    for (auto* reg : nodesOfClass<Node_Register>(subnet))
        foldEnableLoop(circuit, subnet, *reg);
}

} // namespace tsvl::hlim
