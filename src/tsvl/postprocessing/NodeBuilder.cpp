/*
 * Creates small pieces of circuit, such as gates, multiplexers, registers and counters, and mostly
 * returns the output that carries the result. Two-input operations go through `combine`, bit
 * ranges and type changes through `extract`, and literals through `constant`. An unconnected port
 * is a legal operand in several places: the AND, OR and select builders pass the other operand
 * through, so optional conditions can be chained without testing for them first.
 */
#include "tsvl/postprocessing/NodeBuilder.h"

#include "tsvl/hlim/coreNodes/Node_Arithmetic.h"
#include "tsvl/hlim/coreNodes/Node_Compare.h"
#include "tsvl/hlim/coreNodes/Node_Constant.h"
#include "tsvl/hlim/coreNodes/Node_Logic.h"
#include "tsvl/hlim/coreNodes/Node_Multiplexer.h"
#include "tsvl/hlim/coreNodes/Node_Register.h"
#include "tsvl/hlim/coreNodes/Node_Rewire.h"
#include "tsvl/hlim/coreNodes/Node_Signal.h"
#include "tsvl/hlim/supportNodes/Node_MemPort.h"
#include "tsvl/utils/BitManipulation.h"
#include "tsvl/utils/Exceptions.h"

#include <array>
#include <bit>

namespace tsvl::hlim {

namespace {

sim::BitVectorState definedBits(uint64_t value, size_t width) {
    sim::BitVectorState bits(width);
    bits.insert(sim::DefaultConfig::VALUE, 0, width, value);
    // The value plane alone does not make a bit known; each one also has to be marked as defined.
    bits.setRange(sim::DefaultConfig::DEFINED, 0, width, true);
    return bits;
}

} // namespace

// The first operand sets the type: if `a` is a BOOL and `b` a one-bit vector, `b` is converted to
// BOOL. Widths are not adjusted.
template<class T>
NodePort NodeBuilder::combine(typename T::Op op, NodePort a, NodePort b, std::string comment) const {
    b = convertedLike(b, a);
    T* node = create<T>(op);
    node->setComment(std::move(comment));
    node->connectInput(0, a);
    node->connectInput(1, b);
    return {node, 0};
}

NodePort NodeBuilder::extract(NodePort vector, size_t offset, ConnectionType type, std::string comment) const {
    auto* rewire = create<Node_Rewire>(1);
    rewire->setComment(std::move(comment));
    rewire->connectInput(0, vector);
    rewire->setExtract(offset, type.width);
    // Follows the choice of bits and settles how they are read, so a single bit can come out as a
    // BOOL or as a vector of width 1.
    rewire->changeOutputType(type);
    return {rewire, 0};
}

// Changes the interpretation only, by a rewire over the full width of `value`. If the types
// already agree or either port is unconnected, `value` is returned and no node is made.
NodePort NodeBuilder::convertedLike(NodePort value, NodePort model) const {
    if (!value.node || !model.node || outputIsBVec(value) == outputIsBVec(model))
        return value;
    return extract(value, 0, {getOutputConnectionType(model).interpretation, getOutputWidth(value)}, {});
}

NodePort NodeBuilder::constant(sim::BitVectorState value, ConnectionType::Interpretation interpretation) const {
    return {create<Node_Constant>(std::move(value), interpretation), 0};
}

NodePort NodeBuilder::constantBit(bool value) const {
    return constant(definedBits(value, 1), ConnectionType::BOOL);
}

NodePort NodeBuilder::constantVector(uint64_t value, size_t width) const {
    return constant(definedBits(value, width), ConnectionType::BITVEC);
}

NodePort NodeBuilder::named(NodePort value, std::string name) const {
    // Keeps an absent value absent, so that later tests for a missing node still work on the
    // result.
    if (!value.node)
        return {};
    auto* signal = create<Node_Signal>();
    signal->setName(std::move(name));
    signal->connectInput(value);
    return {signal, 0};
}

NodePort NodeBuilder::logicNot(NodePort a, std::string comment) const {
    auto* gate = create<Node_Logic>(Node_Logic::NOT);
    gate->setComment(std::move(comment));
    gate->connectInput(0, a);
    return {gate, 0};
}

// A missing operand sets no condition, so the other one is the result. With both missing the
// result is unconnected too.
NodePort NodeBuilder::logicAnd(NodePort a, NodePort b, std::string comment) const {
    if (!a.node || !b.node)
        return a.node ? a : b;
    return combine<Node_Logic>(Node_Logic::AND, a, b, std::move(comment));
}

// A missing operand is dropped here as well and does not count as true: x OR nothing is x.
NodePort NodeBuilder::logicOr(NodePort a, NodePort b, std::string comment) const {
    if (!a.node || !b.node)
        return a.node ? a : b;
    return combine<Node_Logic>(Node_Logic::OR, a, b, std::move(comment));
}

// Two operands without bits, such as the addresses of a memory with a single word, cannot differ,
// so the answer is a constant. If only one lacks bits, a comparison is still built.
NodePort NodeBuilder::equal(NodePort a, NodePort b, std::string comment) const {
    if (!hasBits(a) && !hasBits(b))
        return constantBit(true);
    return combine<Node_Compare>(Node_Compare::EQ, a, b, std::move(comment));
}

NodePort NodeBuilder::notEqual(NodePort a, NodePort b, std::string comment) const {
    if (!hasBits(a) && !hasBits(b))
        return constantBit(false);
    return combine<Node_Compare>(Node_Compare::NEQ, a, b, std::move(comment));
}

// The constant takes the width of `a`, so the sum wraps: at 3 bits, 7 becomes 0. `counter` relies
// on this.
NodePort NodeBuilder::plusOne(NodePort a) const {
    return combine<Node_Arithmetic>(Node_Arithmetic::ADD, a, constantVector(1, getOutputWidth(a)), {});
}

// Wraps the other way: at 3 bits, 0 becomes 7.
NodePort NodeBuilder::minusOne(NodePort a) const {
    return combine<Node_Arithmetic>(Node_Arithmetic::SUB, a, constantVector(1, getOutputWidth(a)), {});
}

// If either choice is missing, the selector is ignored and the remaining choice is returned
// directly.
NodePort NodeBuilder::select(NodePort selector, NodePort whenClear, NodePort whenSet, std::string comment) const {
    if (!whenClear.node || !whenSet.node)
        return whenClear.node ? whenClear : whenSet;
    return mux(selector, std::array{whenClear, whenSet}, std::move(comment));
}

NodePort NodeBuilder::mux(NodePort selector, std::span<const NodePort> choices, std::string comment) const {
    // A single choice leaves nothing to select, so the selector is not looked at and may have no
    // bits.
    if (choices.size() == 1)
        return choices.front();
    auto* multiplexer = create<Node_Multiplexer>(choices.size());
    multiplexer->setComment(std::move(comment));
    multiplexer->connectSelector(selector);
    for (size_t i = 0; i < choices.size(); ++i)
        multiplexer->connectInput(i, convertedLike(choices[i], choices.front()));
    return {multiplexer, 0};
}

NodePort NodeBuilder::bit(NodePort vector, size_t index) const {
    return extract(vector, index, {ConnectionType::BOOL, 1}, {});
}

// Keeps the interpretation of `vector`, so a slice of width 1 from a vector is still a vector,
// whereas `bit` gives a BOOL.
NodePort NodeBuilder::slice(NodePort vector, size_t offset, size_t width, std::string comment) const {
    return extract(vector, offset, {getOutputConnectionType(vector).interpretation, width}, std::move(comment));
}

NodePort NodeBuilder::join(std::span<const NodePort> words, std::string comment) const {
    TSVL_CHECK(!words.empty());
    if (words.size() == 1)
        return words.front();
    auto* rewire = create<Node_Rewire>(words.size());
    rewire->setComment(std::move(comment));
    for (size_t i = 0; i < words.size(); ++i)
        rewire->connectInput(i, words[i]);
    rewire->setConcat();
    return {rewire, 0};
}

// Leaves the data input open for the caller, which lets `counter` use the register's output to
// build its own next value. Both retiming directions stay allowed until a memory claims the
// register as a latency stage.
Node_Register* NodeBuilder::createRegister(Clock* clock, NodePort resetValue) const {
    auto* reg = create<Node_Register>();
    reg->setClock(clock);
    reg->addFlags(Node_Register::ALLOW_RETIMING_FORWARD | Node_Register::ALLOW_RETIMING_BACKWARD);
    reg->connectInput(Node_Register::RESET_VALUE, resetValue);
    return reg;
}

NodePort NodeBuilder::delayed(NodePort value, Clock* clock, NodePort resetValue) const {
    if (!hasBits(value))
        return {};
    Node_Register* reg = createRegister(clock, resetValue);
    reg->connectInput(Node_Register::DATA, value);
    return {reg, 0};
}

NodePort NodeBuilder::counter(size_t period, Clock* clock, std::string name) const {
    // A period of 1 needs no bits: the count would never leave 0, so an unconnected port stands
    // for it.
    const size_t width = utils::Log2C(period);
    if (width == 0)
        return {};

    const NodePort zero = constantVector(0, width);
    Node_Register* reg = createRegister(clock, zero);
    const NodePort count = named({reg, 0}, std::move(name));
    NodePort next = plusOne(count);
    // With a period of 8 the 3-bit count wraps from 7 to 0 by itself. A period of 5 also takes 3
    // bits, so reaching 4 has to select zero, which gives 0, 1, 2, 3, 4, 0.
    if (!std::has_single_bit(period))
        next = select(equal(count, constantVector(period - 1, width)), next, zero);
    reg->connectInput(Node_Register::DATA, next);
    return count;
}

// A null address or clock leaves that connection unset. Data and enable inputs are left to the
// caller.
Node_MemPort* NodeBuilder::createMemoryPort(Node_Memory* memory, size_t width, NodePort address, Clock* clock) const {
    auto* port = create<Node_MemPort>(width);
    port->connectMemory(memory);
    if (address.node)
        port->connectAddress(address);
    if (clock)
        port->setClock(clock);
    return port;
}

// Tests the node first, because an unconnected port has no width to ask for.
bool hasBits(NodePort output) {
    return output.node && getOutputWidth(output) != 0;
}

// Takes the list by value, since connecting an input changes what its old driver drives. A caller
// that passes such a list would otherwise have it change under the loop.
void reconnect(std::vector<NodePort> inputs, NodePort driver) {
    for (const NodePort input : inputs)
        input.node->connectInput(input.port, driver);
}

} // namespace tsvl::hlim
