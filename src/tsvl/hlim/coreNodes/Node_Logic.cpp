/*
 * Evaluates, names and times a bitwise logic node, where NOT uses one operand and the other
 * operations two. Connecting an input passes the operand type on to the output, and assertValidity
 * later compares the input widths with it. Simulation and delay estimate both work position by
 * position, as a result bit depends only on the operand bits at its own index.
 */
#include "tsvl/hlim/coreNodes/Node_Logic.h"

#include "tsvl/hlim/coreNodes/DelayModel.h"
#include "tsvl/hlim/coreNodes/NameInference.h"
#include "tsvl/hlim/coreNodes/StateAccess.h"
#include "tsvl/hlim/coreNodes/WordKernels.h"

#include <algorithm>
#include <array>

namespace tsvl::hlim {

namespace {

// Both tables are indexed by m_op. The infix of NOT has no trailing underscore because it ends the
// name: "x" gives "x_not".
constexpr std::array TYPE_NAMES{"and", "nand", "or", "nor", "xor", "bitwise-equal", "not"};
constexpr std::array NAME_INFIXES{"_and_", "_nand_", "_or_", "_nor_", "_xor_", "_bweq_", "_not"};

constexpr float GATE_DELAY = 0.1f;
constexpr float ROUTING_DELAY = 1.6f;

} // namespace

void Node_Logic::connectInput(size_t operand, NodePort driver) {
    // The new driver must be connected before the update, which reads it back through getDriver.
    NodeIO::connectInput(operand, driver);
    updateConnectionType();
}

void Node_Logic::updateConnectionType() {
    const NodePort lhs = getDriver(0);
    // NOT is given an empty second driver here, so that input 1 is never asked for.
    const NodePort rhs = m_op == NOT ? NodePort{} : getDriver(1);
    if (!lhs.node && !rhs.node)
        return;

    const ConnectionType desiredConnectionType = hlim::getOutputConnectionType(lhs.node ? lhs : rhs);
    // Unlike in Node_Arithmetic, operands of different widths are rejected and not widened.
    if (rhs.node)
        TSVL_CHECK(desiredConnectionType == hlim::getOutputConnectionType(rhs),
                   "Support for differing types of input to logic node not yet implemented");
    setOutputConnectionType(0, desiredConnectionType);
}

std::string Node_Logic::getTypeName() const {
    return m_op < TYPE_NAMES.size() ? TYPE_NAMES[m_op] : "Logic";
}

void Node_Logic::assertValidity() const {
    for (size_t operand = 0; operand < getNumInputPorts(); ++operand)
        checkInputWidth(*this, operand, getOutputConnectionType(0).width);
}

std::unique_ptr<BaseNode> Node_Logic::cloneUnconnected() const {
    return makeClone(m_op);
}

void Node_Logic::simulateEvaluate(sim::SimulatorCallbacks&, sim::BitVectorState& state, const size_t*,
                                  const size_t* inputOffsets, const size_t* outputOffsets) const {
    // For NOT the second entry of inputOffsets isn't read; the operand is marked as unconnected
    // instead.
    const size_t offsetB = m_op == NOT ? UNCONNECTED_OFFSET : inputOffsets[1];
    // The lambda supplies `count` result bits from position `bit` on and reads both operands at
    // that same position. Working in pieces is what spares this node the 64-bit limit of
    // arithmetic and comparison.
    writeWords(state, outputOffsets[0], getOutputConnectionType(0).width, [&](size_t bit, size_t count) {
        return kernel::logic(m_op, readWord(state, inputOffsets[0], count, bit), readWord(state, offsetB, count, bit),
                             utils::bitMask(count));
    });
}

std::string Node_Logic::attemptInferOutputName(size_t) const {
    const char* infix = m_op < NAME_INFIXES.size() ? NAME_INFIXES[m_op] : "_logic_";
    if (m_op != NOT)
        return joinOperandNames(*this, infix);
    const std::string name = getDriverName(*this, 0);
    return name.empty() ? name : name + infix;
}

void Node_Logic::estimateSignalDelay(SignalDelay& sigDelay) {
    const std::span<float> output = getOutputDelays(sigDelay, *this);
    const InputDelays a(sigDelay, *this, 0);
    // With a single input this is port 0 again, so the maximum below is simply the delay of that
    // input.
    const InputDelays b(sigDelay, *this, getNumInputPorts() - 1);
    const float routing = m_op == NOT ? 0.0f : ROUTING_DELAY;
    // Each bit has a delay of its own: operand bits at 0.5 and 0.3 give 0.5 + 1.6 + 0.1 = 2.2,
    // while a NOT of a bit at 0.5 gives 0.6.
    for (size_t bit = 0; bit < output.size(); ++bit)
        output[bit] = std::max(a[bit], b[bit]) + routing + GATE_DELAY;
}

CriticalInput Node_Logic::estimateSignalDelayCriticalInput(SignalDelay& sigDelay, size_t, size_t outputBit) const {
    // NOT is tested first so that port 1 isn't looked up for it. With equal delays the comparison
    // fails and input 1 is reported.
    if (m_op == NOT || InputDelays(sigDelay, *this, 0)[outputBit] > InputDelays(sigDelay, *this, 1)[outputBit])
        return {0, outputBit};
    return {1, outputBit};
}

} // namespace tsvl::hlim
