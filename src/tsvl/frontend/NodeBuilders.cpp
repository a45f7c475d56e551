/*
 * Creates nodes in the current design, connects their inputs and wraps the result as a read port.
 * The logic, arithmetic, compare and rewire builders all end in one helper; the overloads for
 * signals and operand pairs first reduce them to node ports. Rewire builders return the node
 * itself, because the caller may still have to configure it.
 */
#include "tsvl/frontend/NodeBuilders.h"

#include "tsvl/frontend/DesignScope.h"
#include "tsvl/hlim/coreNodes/Node_Constant.h"
#include "tsvl/hlim/coreNodes/Node_Signal.h"
#include "tsvl/utils/Exceptions.h"

namespace tsvl {

namespace {

// `argument` goes to the node's constructor: an operation, or the input count for a rewire. Inputs
// are connected from index 0 in list order, so swapping two entries swaps the operands.
template<class NodeType, class Argument>
NodeType* makeConnected(Argument argument, std::initializer_list<hlim::NodePort> inputs) {
    auto* node = DesignScope::createNode<NodeType>(argument);
    for (size_t index = 0; const hlim::NodePort input : inputs)
        node->connectInput(index++, input);
    return node;
}

} // namespace

SignalReadPort makeSignalNode(hlim::NodePort driver) {
    auto* node = DesignScope::createNode<hlim::Node_Signal>();
    node->connectInput(driver);
    return SignalReadPort(node);
}

SignalReadPort makeConstantNode(sim::BitVectorState value, hlim::ConnectionType::Interpretation interpretation) {
    return SignalReadPort(DesignScope::createNode<hlim::Node_Constant>(std::move(value), interpretation));
}

SignalReadPort makeLogicNode(hlim::Node_Logic::Op op, hlim::NodePort lhs, hlim::NodePort rhs) {
    // Together with the opposite check in the one-operand overload, this keeps the number of
    // connected inputs in line with the operation.
    TSVL_DESIGN_CHECK(op != hlim::Node_Logic::NOT, "Trying to perform a not operation with two operands.");
    return SignalReadPort(makeConnected<hlim::Node_Logic>(op, {lhs, rhs}));
}

SignalReadPort makeLogicNode(hlim::Node_Logic::Op op, const NormalizedWidthOperands& operands) {
    return makeLogicNode(op, operands.lhs, operands.rhs);
}

SignalReadPort makeLogicNode(hlim::Node_Logic::Op op, hlim::NodePort operand) {
    TSVL_DESIGN_CHECK(op == hlim::Node_Logic::NOT, "Trying to perform a non-not operation with one operand.");
    return SignalReadPort(makeConnected<hlim::Node_Logic>(op, {operand}));
}

SignalReadPort makeLogicNode(hlim::Node_Logic::Op op, const ElementarySignal& operand) {
    return makeLogicNode(op, operand.readPort());
}

SignalReadPort makeArithmeticNode(hlim::Node_Arithmetic::Op op, const NormalizedWidthOperands& operands) {
    return SignalReadPort(makeConnected<hlim::Node_Arithmetic>(op, {operands.lhs, operands.rhs}));
}

SignalReadPort makeCompareNode(hlim::Node_Compare::Op op, const NormalizedWidthOperands& operands) {
    return SignalReadPort(makeConnected<hlim::Node_Compare>(op, {operands.lhs, operands.rhs}));
}

hlim::Node_Rewire* makeRewireNode(std::initializer_list<hlim::NodePort> inputs) {
    return makeConnected<hlim::Node_Rewire>(inputs.size(), inputs);
}

hlim::Node_Rewire* makeWideningNode(const SignalReadPort& value, size_t width) {
    hlim::Node_Rewire* rewire = makeRewireNode({value});
    // Widening 1010 to 8 bits gives 00001010 with `zero` and 11111010 with `one`. With `sign` it
    // gives 11111010 too, as the top bit is 1.
    switch (value.expansionPolicy) {
    // Concatenating a single input gives that input back, so `width` plays no part here.
    case Expansion::none: rewire->setConcat(); break;
    case Expansion::zero: rewire->setPadTo(width, hlim::OutputRange::CONST_ZERO); break;
    case Expansion::one: rewire->setPadTo(width, hlim::OutputRange::CONST_ONE); break;
    case Expansion::sign: rewire->setSignExtendTo(width); break;
    }
    return rewire;
}

} // namespace tsvl
