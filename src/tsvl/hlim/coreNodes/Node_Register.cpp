/*
 * Simulates a register in two steps: evaluation latches data and enable into internal state, and a
 * clock edge then acts on the output as edgeAction decides. Power-on, an asynchronous reset and a
 * reset found at the edge share loadResetValue, which gets its value from computeResetValue. The
 * RESET_ASSERTED bit carries the reset from simulateResetChange to simulateAdvance. A clock must
 * be attached before a reset is simulated, since its attributes give the reset's type and active
 * level.
 */
#include "tsvl/hlim/coreNodes/Node_Register.h"

#include "tsvl/hlim/Clock.h"
#include "tsvl/hlim/ResetValueSource.h"
#include "tsvl/hlim/coreNodes/DelayModel.h"
#include "tsvl/hlim/coreNodes/NameInference.h"
#include "tsvl/hlim/coreNodes/Node_Constant.h"
#include "tsvl/hlim/coreNodes/StateAccess.h"

namespace tsvl::hlim {

using enum sim::DefaultConfig::Plane;
using ResetType = RegisterAttributes::ResetType;

Node_Register::Node_Register() : Node(NUM_INPUTS, 1) {
    resizeClocks(1);
    // Evaluation leaves this output alone; it changes at power-on, at a clock edge or on an
    // asynchronous reset.
    setOutputType(0, LATCHED);
}

void Node_Register::connectInput(Input input, NodePort driver) {
    // An enable is a single bit, so taking over its type would shrink the register to a width of
    // 1.
    if (input != ENABLE && driver.node)
        setOutputConnectionType(0, hlim::getOutputConnectionType(driver));
    NodeIO::connectInput(input, driver);
}

const sim::BitVectorState* Node_Register::computeResetValue(ResetValueSource& resetValues) const {
    const NodePort driver = getNonSignalDriver(RESET_VALUE);
    if (!driver.node)
        return nullptr;

    const size_t width = getWidth();
    // A constant is handed out straight from its node, without asking `resetValues`, and may keep
    // undefined bits. A value that has to be evaluated must be defined in full.
    if (const auto* constNode = nodeCast<Node_Constant>(driver.node)) {
        TSVL_CHECK(constNode->getValue().size() == width);
        return &constNode->getValue();
    }

    const sim::BitVectorState& evalState = resetValues.getResetValue(driver);
    TSVL_CHECK(evalState.size() == width);
    TSVL_CHECK(sim::allDefined(evalState), "Can not determine reset value of register!");
    return &evalState;
}

void Node_Register::assertValidity() const {
    checkInputWidth(*this, DATA, getWidth());
    checkInputWidth(*this, ENABLE, 1);
}

std::string Node_Register::getInputName(size_t inputPort) const {
    switch (inputPort) {
    case DATA: return "data_in";
    case RESET_VALUE: return "reset_value";
    case ENABLE: return "enable";
    default: return "INVALID";
    }
}

std::unique_ptr<BaseNode> Node_Register::cloneUnconnected() const {
    auto clone = makeClone();
    clone->m_conditionId = m_conditionId;
    clone->m_flags = m_flags;
    return clone;
}

bool Node_Register::loadResetValue(sim::BitVectorState& state, const size_t* internalOffsets,
                                   const size_t* outputOffsets, ResetValueSource& resetValues) const {
    const sim::BitVectorState* value = computeResetValue(resetValues);
    if (!value)
        return false;
    // The latched data is set along with the output. Otherwise an edge that comes after the reset
    // but before the next evaluation would load the old data again.
    for (const size_t offset : {internalOffsets[LATCHED_DATA], outputOffsets[0]})
        state.copyRange(offset, *value, 0, getWidth());
    return true;
}

void Node_Register::simulatePowerOn(sim::SimulatorCallbacks&, sim::BitVectorState& state, const size_t* internalOffsets,
                                    const size_t* outputOffsets, ResetValueSource& resetValues) const {
    if (loadResetValue(state, internalOffsets, outputOffsets, resetValues))
        return;
    for (const size_t offset : {internalOffsets[LATCHED_DATA], outputOffsets[0]})
        makeUndefined(state, offset, getWidth());
}

void Node_Register::simulateResetChange(sim::SimulatorCallbacks&, sim::BitVectorState& state,
                                        const size_t* internalOffsets, const size_t* outputOffsets, size_t,
                                        bool resetHigh, ResetValueSource& resetValues) const {
    const RegisterAttributes& attributes = getClocks()[0]->getRegAttribs();
    // For an active-low reset the right side is false, so a low line gives false == false and
    // counts as asserted.
    const bool asserted = resetHigh == (attributes.resetActive == RegisterAttributes::Active::HIGH);
    state.set(VALUE, internalOffsets[RESET_ASSERTED], asserted);
    // A synchronous reset is just recorded here and acts at the next edge. Releasing a reset
    // leaves the output as it is until an edge changes it.
    if (asserted && attributes.resetType == ResetType::ASYNCHRONOUS)
        loadResetValue(state, internalOffsets, outputOffsets, resetValues);
}

void Node_Register::simulateEvaluate(sim::SimulatorCallbacks&, sim::BitVectorState& state,
                                     const size_t* internalOffsets, const size_t* inputOffsets, const size_t*) const {
    copyInput(state, internalOffsets[LATCHED_DATA], inputOffsets[DATA], getWidth());

    const size_t enable = internalOffsets[LATCHED_ENABLE];
    // An unconnected enable sets both planes, which reads as a defined 1. A connected one is
    // copied plane by plane, so that an undefined enable reaches simulateAdvance and invalidates
    // the output there.
    for (const auto plane : {VALUE, DEFINED})
        state.set(plane, enable, inputOffsets[ENABLE] == UNCONNECTED_OFFSET || state.get(plane, inputOffsets[ENABLE]));
}

void Node_Register::simulateAdvance(sim::SimulatorCallbacks&, sim::BitVectorState& state, const size_t* internalOffsets,
                                    const size_t* outputOffsets, size_t clockPort,
                                    ResetValueSource& resetValues) const {
    TSVL_CHECK(clockPort == 0);
    // The bit is recorded whatever the reset type, so type NONE has to be excluded here.
    const bool heldInReset = state.get(VALUE, internalOffsets[RESET_ASSERTED]) &&
                             getClocks()[0]->getRegAttribs().resetType != ResetType::NONE;
    const size_t enable = internalOffsets[LATCHED_ENABLE];

    // Reset wins over enable. Outside reset, a defined enable of 0 keeps the output and a defined
    // 1 loads the latched data.
    switch (edgeAction(heldInReset, state.get(VALUE, enable), state.get(DEFINED, enable))) {
    case EdgeAction::HOLD: break;
    case EdgeAction::LOAD: state.copyRange(outputOffsets[0], state, internalOffsets[LATCHED_DATA], getWidth()); break;
    case EdgeAction::INVALIDATE: makeUndefined(state, outputOffsets[0], getWidth()); break;
    case EdgeAction::RESET: loadResetValue(state, internalOffsets, outputOffsets, resetValues); break;
    }
}

std::string Node_Register::attemptInferOutputName(size_t) const {
    return withNextNumberedSuffix(getDriverName(*this, DATA), "_delayed");
}

void Node_Register::estimateSignalDelay(SignalDelay& sigDelay) {
    // A new timing path starts at the output, so the delays of the inputs do not enter.
    setOutputDelays(sigDelay, *this, 0.0f);
}

} // namespace tsvl::hlim
