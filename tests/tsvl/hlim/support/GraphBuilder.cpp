/*
 * Builds circuits for tests with one call per node and returns the output port, so that calls can
 * be nested. Pins are also recorded in `inputs` and `outputs` in the order of creation, which
 * tests use to match them with stimulus and results. An empty NodePort stands for an input left
 * open. Feedback needs two steps: undriven() creates a typed signal that other nodes can already
 * use, and drive() connects it once its source exists.
 */
#include "tsvl/hlim/support/GraphBuilder.h"

#include "tsvl/hlim/coreNodes/Node_Constant.h"
#include "tsvl/hlim/coreNodes/Node_Multiplexer.h"
#include "tsvl/hlim/coreNodes/Node_Pin.h"
#include "tsvl/hlim/coreNodes/Node_PriorityConditional.h"
#include "tsvl/hlim/coreNodes/Node_Register.h"
#include "tsvl/hlim/coreNodes/Node_Rewire.h"
#include "tsvl/hlim/coreNodes/Node_Signal.h"
#include "tsvl/hlim/supportNodes/Node_MemPort.h"
#include "tsvl/hlim/supportNodes/Node_Memory.h"
#include "tsvl/state/support/StateText.h"

#include <algorithm>

namespace tsvl::test {

using namespace hlim;

// Each call creates another clock of 100 MHz, so registers that should share one must be given the
// same pointer.
Clock* GraphBuilder::clock(ResetType resetType) {
    Clock* clock = circuit.createClock<RootClock>("clk", ClockRational(100'000'000));
    clock->getRegAttribs().resetType = resetType;
    return clock;
}

// For BOOL the width in `type` is ignored, as setBool() takes the place of setWidth().
NodePort GraphBuilder::input(ConnectionType type, std::string name) {
    auto* pin = create<Node_Pin>(true);
    if (type.interpretation == ConnectionType::BOOL)
        pin->setBool();
    else
        pin->setWidth(type.width);
    // The number is the count of pins before this one, named ones included: an unnamed pin after a
    // named first one is "in1".
    pin->setName(name.empty() ? "in" + std::to_string(inputs.size()) : std::move(name));
    inputs.push_back(pin);
    return {pin, 0};
}

NodePort GraphBuilder::input(size_t width, std::string name) {
    return input({ConnectionType::BITVEC, width}, std::move(name));
}

NodePort GraphBuilder::inputBit(std::string name) {
    return input({ConnectionType::BOOL, 1}, std::move(name));
}

Node_Pin* GraphBuilder::output(NodePort driver, std::string name) {
    auto* pin = create<Node_Pin>(false);
    // An output pin gets no type here; it follows from the driver.
    pin->connect(driver);
    pin->setName(name.empty() ? "out" + std::to_string(outputs.size()) : std::move(name));
    outputs.push_back(pin);
    return pin;
}

NodePort GraphBuilder::constant(sim::BitVectorState value, Interpretation interpretation) {
    return {create<Node_Constant>(std::move(value), interpretation), 0};
}

NodePort GraphBuilder::constant(std::string_view bits) {
    return constant(stateFromText(bits));
}

// All bits are marked as defined, whatever the width.
NodePort GraphBuilder::constant(uint64_t value, size_t width) {
    sim::BitVectorState state(width);
    state.setRange(sim::DefaultConfig::DEFINED, 0, width, true);
    // A single insert covers at most 64 bits, so a width of 130 takes 64 bits from `value` and a
    // width of 0 takes none.
    state.insert(sim::DefaultConfig::VALUE, 0, std::min<size_t>(width, 64), value);
    return constant(std::move(state));
}

NodePort GraphBuilder::constantBit(char bit) {
    // The view needs its explicit length of 1, since a lone character has no terminator.
    return constant(stateFromText({&bit, 1}), ConnectionType::BOOL);
}

NodePort GraphBuilder::signal(NodePort driver, std::string name) {
    auto* node = create<Node_Signal>();
    node->connectInput(driver);
    if (!name.empty())
        node->setName(std::move(name));
    return {node, 0};
}

// With no driver to take a type from, the signal must be told its type, so that consumers can be
// connected before drive() is called.
NodePort GraphBuilder::undriven(ConnectionType type) {
    auto* node = create<Node_Signal>();
    node->setConnectionType(type);
    return {node, 0};
}

// Accepts only a port of a signal node; for other nodes the cast gives null and the check fails.
// If the signal already has consumers, the driver must have its type.
void GraphBuilder::drive(NodePort signal, NodePort driver) {
    auto* node = nodeCast<Node_Signal>(signal.node);
    TSVL_CHECK(node);
    node->connectInput(driver);
}

// T can't be deduced from `typename T::Op`, so callers name it. An empty `b` leaves input 1
// unconnected, which the logic tests use for operators with one operand.
template<class T>
NodePort GraphBuilder::binary(typename T::Op op, NodePort a, NodePort b) {
    auto* node = create<T>(op);
    node->connectInput(0, a);
    if (b.node)
        node->connectInput(1, b);
    return {node, 0};
}

NodePort GraphBuilder::logic(Node_Logic::Op op, NodePort a, NodePort b) {
    TSVL_CHECK(op != Node_Logic::NOT || !b.node);
    return binary<Node_Logic>(op, a, b);
}

NodePort GraphBuilder::arithmetic(Node_Arithmetic::Op op, NodePort a, NodePort b) {
    return binary<Node_Arithmetic>(op, a, b);
}

NodePort GraphBuilder::compare(Node_Compare::Op op, NodePort a, NodePort b) {
    return binary<Node_Compare>(op, a, b);
}

NodePort GraphBuilder::shift(Node_Shift::Direction direction, Node_Shift::Kind kind, NodePort operand,
                             NodePort amount) {
    auto* node = create<Node_Shift>(direction, kind);
    node->connectOperand(operand);
    node->connectAmount(amount);
    return {node, 0};
}

// The number of data inputs is fixed when the node is created. The position in `data` is the
// selector value that picks it.
NodePort GraphBuilder::mux(NodePort selector, const std::vector<NodePort>& data) {
    auto* node = create<Node_Multiplexer>(data.size());
    node->connectSelector(selector);
    for (size_t i = 0; i < data.size(); ++i)
        node->connectInput(i, data[i]);
    return {node, 0};
}

// The order of `choices` is their priority: the first condition that holds wins, and `otherwise`
// applies if none does.
NodePort GraphBuilder::priority(const std::vector<Choice>& choices, NodePort otherwise) {
    auto* node = create<Node_PriorityConditional>();
    node->connectDefault(otherwise);
    for (const auto& [condition, value] : choices)
        node->addInput(condition, value);
    return {node, 0};
}

NodePort GraphBuilder::rewire(const std::vector<NodePort>& sources, RewireOperation operation,
                              Interpretation interpretation) {
    auto* node = create<Node_Rewire>(sources.size());
    for (size_t i = 0; i < sources.size(); ++i)
        node->connectInput(i, sources[i]);
    // Sets only the interpretation; the width of 0 is not final, as the result is as wide as the
    // ranges of the operation set next.
    node->changeOutputType({interpretation, 0});
    node->setOp(std::move(operation));
    return {node, 0};
}

// The offset counts from the least significant bit: offset 1 and width 1 pick the '1' of "10".
NodePort GraphBuilder::slice(NodePort vector, size_t offset, size_t width) {
    return rewire({vector}, RewireOperation().addInput(0, offset, width));
}

// Differs from a slice of width 1 in its type: the result is a BOOL and not a vector, and compare
// nodes refuse to mix the two.
NodePort GraphBuilder::bit(NodePort vector, size_t index) {
    return rewire({vector}, RewireOperation().addInput(0, index, 1), ConnectionType::BOOL);
}

// Starts from an empty operation so that all parts are connected first; setConcat() then replaces
// it.
NodePort GraphBuilder::concat(const std::vector<NodePort>& parts) {
    const NodePort result = rewire(parts, {});
    nodeCast<Node_Rewire>(result.node)->setConcat();
    return result;
}

// `resetValue` and `enable` are passed on as they are, so empty ports leave these inputs open.
NodePort GraphBuilder::reg(Clock* clock, NodePort data, NodePort resetValue, NodePort enable) {
    auto* node = create<Node_Register>();
    node->setClock(clock);
    node->connectInput(Node_Register::DATA, data);
    node->connectInput(Node_Register::RESET_VALUE, resetValue);
    node->connectInput(Node_Register::ENABLE, enable);
    return {node, 0};
}

Node_Memory* GraphBuilder::memory(sim::BitVectorState content) {
    auto* node = create<Node_Memory>();
    node->setPowerOnState(std::move(content));
    return node;
}

// The part that read and write ports share. It returns the node, so that writePort can go on to
// connect data and write enable.
Node_MemPort* GraphBuilder::port(Node_Memory* memory, Clock* clock, NodePort address, size_t width, NodePort enable) {
    auto* node = create<Node_MemPort>(width);
    node->connectMemory(memory);
    node->setClock(clock);
    node->connectAddress(address);
    node->connectEnable(enable);
    return node;
}

// Returns the data output in place of the node, so the result can feed other nodes directly.
NodePort GraphBuilder::readPort(Node_Memory* memory, Clock* clock, NodePort address, size_t width, NodePort enable) {
    return {port(memory, clock, address, width, enable), Node_MemPort::Outputs::rdData};
}

Node_MemPort* GraphBuilder::writePort(Node_Memory* memory, Clock* clock, NodePort address, NodePort data,
                                      NodePort writeEnable, NodePort enable) {
    // The port is as wide as the data, so `data` must already have its final type here.
    Node_MemPort* node = port(memory, clock, address, getOutputWidth(data), enable);
    node->connectWrData(data);
    node->connectWrEnable(writeEnable);
    return node;
}

} // namespace tsvl::test
