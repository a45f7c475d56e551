/*
 * Ties off operands without bits at comparisons, multiplexers, shifts and arithmetic, and where
 * that decides a result, moves the consumers past the node. Only then does it cut signals from
 * drivers without bits. In the other order, the operands would hang on signals that have lost
 * their driver.
 */
#include "tsvl/hlim/coreNodes/Node_Arithmetic.h"
#include "tsvl/hlim/coreNodes/Node_Compare.h"
#include "tsvl/hlim/coreNodes/Node_Constant.h"
#include "tsvl/hlim/coreNodes/Node_Multiplexer.h"
#include "tsvl/hlim/coreNodes/Node_Shift.h"
#include "tsvl/hlim/coreNodes/Node_Signal.h"
#include "tsvl/postprocessing/NodeBuilder.h"
#include "tsvl/postprocessing/optimization/PassTools.h"
#include "tsvl/postprocessing/optimization/Passes.h"

namespace tsvl::hlim {
namespace {

bool readsZeroBits(const BaseNode& node, size_t input) {
    const NodePort driver = node.getDriver(input);
    return driver.node && getOutputWidth(driver) == 0 && !outputIsDependency(driver);
}

/// A value without bits is the defined number 0, but would read as undefined once it is disconnected. So the input
/// gets an empty constant. Returns whether it was such an input.
bool tieOffZeroBitInput(Circuit& circuit, BaseNode& node, size_t input) {
    if (!readsZeroBits(node, input))
        return false;
    // A constant behind a signal is replaced too, because the signal in between loses its driver;
    // one connected directly stays, so a repeated run adds nothing.
    if (!isNode<Node_Constant>(node.getDriver(input).node))
        node.connectInput(
            input, NodeBuilder(circuit, node.getGroup()).constant({}, node.getDriverConnType(input).interpretation));
    return true;
}

void foldComparison(Circuit& circuit, Node_Compare& comparison) {
    tieOffZeroBitInput(circuit, comparison, 1);
    // The width of operand 0 alone decides; operand 1 is tied off even if the comparison stays.
    if (tieOffZeroBitInput(circuit, comparison, 0))
        comparison.moveConsumers(
            0, NodeBuilder(circuit, comparison.getGroup()).constantBit(comparison.getZeroWidthResult()));
}

/// For nodes that pass on `dataInput` while `controlInput` is 0.
void foldSelection(Circuit& circuit, BaseNode& node, size_t controlInput, size_t dataInput) {
    // The control input is tied off even when the bypass is refused, as for a multiplexer without
    // data inputs or a data type that differs from the output.
    if (tieOffZeroBitInput(circuit, node, controlInput) && dataInput < node.getNumInputPorts() &&
        canBypassTo(node, dataInput))
        node.bypassOutputToInput(0, dataInput);
}

void foldZeroBitOperands(Circuit& circuit) {
    for (auto* comparison : nodesOfClass<Node_Compare>(circuit))
        foldComparison(circuit, *comparison);
    for (auto* mux : nodesOfClass<Node_Multiplexer>(circuit))
        foldSelection(circuit, *mux, Node_Multiplexer::SELECTOR_PORT, Node_Multiplexer::dataPort(0));
    for (auto* shift : nodesOfClass<Node_Shift>(circuit))
        foldSelection(circuit, *shift, Node_Shift::AMOUNT, Node_Shift::OPERAND);
    // An empty operand is just the number 0 here, so the node stays and still computes its result.
    for (auto* arithmetic : nodesOfClass<Node_Arithmetic>(circuit))
        for (const size_t operand : {0, 1})
            tieOffZeroBitInput(circuit, *arithmetic, operand);
}

} // namespace

void disconnectZeroBitSignalNodes(Circuit& circuit) {
    foldZeroBitOperands(circuit);
    for (auto* signal : nodesOfClass<Node_Signal>(circuit))
        if (readsZeroBits(*signal, 0))
            signal->disconnectInput();
}

} // namespace tsvl::hlim
