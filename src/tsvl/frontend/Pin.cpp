/*
 * Creates the pin nodes of the top level and wraps them in handles. An input handle fixes the type
 * of its node on construction and yields a new signal node at each conversion, whereas an output
 * handle connects the value that the signal has at construction.
 */
#include "tsvl/frontend/Pin.h"

#include "tsvl/frontend/DesignScope.h"
#include "tsvl/frontend/NodeBuilders.h"
#include "tsvl/hlim/coreNodes/Node_Pin.h"

namespace tsvl {

namespace {

hlim::Node_Pin* makeInputPin() {
    return DesignScope::createNode<hlim::Node_Pin>(true);
}

hlim::Node_Pin* makeOutputPin(const ElementarySignal& signal) {
    const hlim::NodePort value = signal.readPort();
    auto* pin = DesignScope::createNode<hlim::Node_Pin>(false);
    pin->connect(value);
    pin->setName(std::string(signal.getName()));
    return pin;
}

} // namespace

template<class Pin>
PinHandle<Pin>::PinHandle(hlim::Node_Pin* pinNode) : m_pinNode(pinNode) {}

template<class Pin>
Pin& PinHandle<Pin>::setName(std::string name) {
    m_pinNode->setName(std::move(name));
    return static_cast<Pin&>(*this);
}

template<class Pin>
hlim::Node_Pin* PinHandle<Pin>::getNode() const {
    return m_pinNode;
}

// The template members are defined in this source file, so each handle class needs its
// instantiation here, or code that calls them elsewhere would not link.
template class PinHandle<InputPin>;
template class PinHandle<InputPins>;
template class PinHandle<OutputPin>;
template class PinHandle<OutputPins>;

InputPin::InputPin() : PinHandle(makeInputPin()) {
    getNode()->setBool();
}

InputPin::operator Bit() const {
    return Bit(makeSignalNode({getNode(), 0}));
}

InputPins::InputPins(BitWidth width) : PinHandle(makeInputPin()) {
    getNode()->setWidth(width.bits());
}

InputPins::operator BVec() const {
    return BVec(makeSignalNode({getNode(), 0}));
}

OutputPin::OutputPin(const Bit& bit) : PinHandle(makeOutputPin(bit)) {}

OutputPins::OutputPins(const BVec& vector) : PinHandle(makeOutputPin(vector)) {}

} // namespace tsvl
