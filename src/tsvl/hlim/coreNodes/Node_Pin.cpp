/*
 * Implements both directions of a design pin. An input pin keeps its value in one internal block,
 * which setState fills and simulateEvaluate copies to the output; an output pin has no state and
 * takes on its driver's type. An input pin must get its type before the state is laid out, because
 * the output width is the block's size.
 */
#include "tsvl/hlim/coreNodes/Node_Pin.h"

#include "tsvl/hlim/SignalDelay.h"
#include "tsvl/state/BitVectorState.h"

#include <algorithm>

namespace tsvl::hlim {

void Node_Pin::connect(NodePort driver) {
    TSVL_DESIGN_CHECK(!m_isInputPin);
    connectInput(0, driver);
    if (driver.node)
        m_connectionType = hlim::getOutputConnectionType(driver);
}

void Node_Pin::setInputType(ConnectionType type) {
    TSVL_DESIGN_CHECK(m_isInputPin);
    setOutputConnectionType(0, type);
    m_connectionType = type;
}

void Node_Pin::setDifferential(const std::string& positiveSuffix, const std::string& negativeSuffix) {
    m_differential = true;
    m_differentialPosName = getName() + positiveSuffix;
    m_differentialNegName = getName() + negativeSuffix;
}

void Node_Pin::setState(sim::BitVectorState& state, const size_t* internalOffsets,
                        const sim::BitVectorState& newState) const {
    TSVL_CHECK(m_isInputPin);
    // A longer value would be written past the end of the pin's block, a shorter one would leave
    // old bits in it.
    TSVL_CHECK(newState.size() == getOutputConnectionType(0).width);
    state.copyRange(internalOffsets[0], newState, 0, newState.size());
}

std::unique_ptr<BaseNode> Node_Pin::cloneUnconnected() const {
    auto clone = makeClone(m_isInputPin);
    clone->m_connectionType = m_connectionType;
    clone->m_differential = m_differential;
    // The finished names are copied, not composed again, so they do not depend on the clone's own
    // name.
    clone->m_differentialPosName = m_differentialPosName;
    clone->m_differentialNegName = m_differentialNegName;
    return clone;
}

std::vector<size_t> Node_Pin::getInternalStateSizes() const {
    if (!m_isInputPin)
        return {};
    return {getOutputConnectionType(0).width};
}

void Node_Pin::simulateEvaluate(sim::SimulatorCallbacks&, sim::BitVectorState& state, const size_t* internalOffsets,
                                const size_t*, const size_t* outputOffsets) const {
    // An output pin has neither an internal block nor an output, so its offsets must not be read.
    if (m_isInputPin)
        state.copyRange(outputOffsets[0], state, internalOffsets[0], getOutputConnectionType(0).width);
}

void Node_Pin::estimateSignalDelay(SignalDelay& sigDelay) {
    for (size_t i = 0; i < getNumOutputPorts(); ++i) {
        TSVL_CHECK(sigDelay.contains({.node = this, .port = i}));
        std::ranges::fill(sigDelay.getDelay({this, i}), 0.0f);
    }
}

} // namespace tsvl::hlim
