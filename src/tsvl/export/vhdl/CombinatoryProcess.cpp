/*
 * Writes purely combinational logic as one VHDL process. extractSignals decides which node outputs
 * get a name, as port, constant or variable; whatever stays unnamed is unfolded into the
 * expressions that use it. writeVHDL then makes one assignment for each output and variable, adds
 * those of the output pins and the assertions, and sorts them by dependency.
 */
#include "tsvl/export/vhdl/CombinatoryProcess.h"

#include "tsvl/export/vhdl/AST.h"
#include "tsvl/export/vhdl/SequentialStatement.h"
#include "tsvl/hlim/coreNodes/Node_Pin.h"
#include "tsvl/hlim/coreNodes/Node_Rewire.h"
#include "tsvl/hlim/supportNodes/Node_SignalTap.h"

#include <algorithm>
#include <iostream>

namespace tsvl::vhdl {
namespace {

using namespace hlim;

/// An expression that unfolds more nodes than this goes into a variable.
constexpr size_t MAX_UNFOLDED_NODES = 128;

bool isNamedByDesign(const BaseNode* node) {
    return !node->getName().empty() && !node->isNameInferred();
}

bool feedsRewire(const BaseNode* node) {
    return std::ranges::any_of(node->getDirectlyDriven(0),
                               [](NodePort consumer) { return consumer.node->is<Node_Rewire>(); });
}

/// The operands of `node`, each as often as its expression holds it.
std::vector<NodePort> getOperandUses(const BaseNode* node) {
    // A rewire that takes two slices of one input holds that operand twice, and an input that no
    // range uses is not held at all.
    const auto* rewire = nodeCast<Node_Rewire>(node);
    if (!rewire)
        return getOperands(node);
    std::vector<NodePort> uses;
    for (const OutputRange& piece : rewire->getOp().ranges)
        if (piece.source == OutputRange::INPUT && rewire->getDriver(piece.inputIdx).node)
            uses.push_back(rewire->getDriver(piece.inputIdx));
    return uses;
}

} // namespace

void CombinatoryProcess::extractSignals() {
    // In this order, since a port keeps the first role that it gets.
    for (const BaseNode* node : m_nodes)
        extractPorts(node);
    for (const BaseNode* node : m_nodes)
        extractConstant(node);
    for (const BaseNode* node : m_nodes)
        extractVariables(node);
    // Comes last because its measure depends on the names given so far: an operand with a name is
    // not unfolded.
    cutLargeExpressions();
    verifySignalUnique();
}

void CombinatoryProcess::writeVHDL(std::ostream& stream, int indentation) const {
    const int depth = indentation + 1;
    std::vector<SequentialStatement> statements;
    for (const Ports* ports : {&m_outputs, &m_localSignals})
        for (const NodePort port : *ports)
            statements.push_back(formatAssignment(*this, port, depth));
    // An output pin that nothing drives gets no assignment.
    for (const Node_Pin* pin : m_ioPins)
        if (pin->isOutputPin() && m_ast.getLiveLogic().getSource(pin->getDriver(0)).node)
            statements.push_back(formatPinAssignment(*this, *pin, depth));
    for (const BaseNode* node : m_nodes)
        if (const auto* tap = nodeCast<Node_SignalTap>(node))
            statements.push_back(formatAssertion(*this, *tap, depth));

    writeHead(stream, indentation, "all");
    // A variable takes its new value at once, so it has to be assigned before the statements that
    // read it.
    for (const SequentialStatement* statement : sortByDependency(statements)) {
        formatting().formatCodeComment(stream, depth, statement->comment);
        stream << statement->code;
    }
    writeEnd(stream, indentation);
}

void CombinatoryProcess::extractPorts(const BaseNode* node) {
    for (const NodePort operand : getOperands(node))
        addInputIfExternal(operand);
    for (size_t output = 0; output < node->getNumOutputPorts(); ++output)
        if (isConsumedExternally(outputOf(node, output)))
            m_outputs.insert(outputOf(node, output));

    // Entered as clock or reset inputs, which the enclosing groupings then import from this
    // process.
    if (node->is<Node_Clk2Signal>())
        m_clocks.insert(node->getClocks()[0]->getClockPinSource());
    else if (node->is<Node_ClkRst2Signal>())
        m_resets.insert(node->getClocks()[0]->getResetPinSource());
    else if (const auto* pin = nodeCast<Node_Pin>(node))
        m_ioPins.insert(pin);
}

void CombinatoryProcess::extractConstant(const BaseNode* node) {
    if (!node->is<Node_Constant>() || !isNamedByDesign(node))
        return;
    // extractPorts has already made it an output, and a port cannot hold both roles, so it keeps
    // that one.
    if (m_outputs.contains(outputOf(node)))
        std::cout << "Warning: Not turning constant into VHDL constant because it is directly wired to output!\n";
    else
        m_constants.insert(outputOf(node));
}

void CombinatoryProcess::extractVariables(const BaseNode* node) {
    if (node->getNumOutputPorts() == 0)
        return;
    const NodePort output = outputOf(node);
    // A vector with several consumers is computed once and named, rather than unfolded at each
    // use.
    if (outputIsBVec(output) && node->getDirectlyDriven(0).size() > 1)
        addVariable(output);

    if (node->is<Node_Multiplexer>() || node->is<Node_PriorityConditional>()) {
        addVariable(output);
    } else if (node->is<Node_Signal>()) {
        // addVariable turns pins away, so the signal behind a pin has to supply the name that a
        // rewire can slice.
        const bool isRewiredPin = isNode<Node_Pin>(m_ast.getLiveLogic().getSource(output).node) && feedsRewire(node);
        if (isRewiredPin || (isNamedByDesign(node) && getOutputWidth(output) != 0))
            addVariable(output);
    } else if (const auto* rewire = nodeCast<Node_Rewire>(node)) {
        // Only a name can be sliced.
        for (const OutputRange& piece : rewire->getOp().ranges) {
            // Taking bits 8 to 15 of a 16-bit driver is a slice and needs a name; taking all 16
            // from offset 0 does not. Constant pieces and open inputs give a null node and are
            // skipped.
            const NodePort driver = piece.source == OutputRange::INPUT ? rewire->getDriver(piece.inputIdx) : NodePort{};
            if (driver.node && (piece.inputOffset != 0 || piece.subwidth != getOutputWidth(driver)))
                addVariable(driver);
        }
    }
}

void CombinatoryProcess::addVariable(NodePort port) {
    if (!hasName(port) && !port.node->is<Node_Pin>())
        m_localSignals.insert(port);
}

// Measures each expression depth first, with `path` as an explicit stack so that long chains of
// nodes do not exhaust the call stack. A node counts 1 plus the sizes of its unnamed operands,
// once for each use. If every stage joins the one before to itself, the sizes run 1, 3, 7 up to
// 127, which still unfolds, and then 255, which becomes a variable.
void CombinatoryProcess::cutLargeExpressions() {
    // Zero can serve as the mark, since a finished size is at least 1.
    constexpr size_t BEING_MEASURED = 0;
    struct Visit {
        const BaseNode* node;
        std::vector<NodePort> unmeasuredOperands;
        size_t size = 1;
    };
    std::unordered_map<const BaseNode*, size_t> sizes;
    std::vector<Visit> path;
    const auto enter = [&](const BaseNode* node) {
        if (sizes.try_emplace(node, BEING_MEASURED).second)
            path.push_back({node, getOperandUses(node)});
    };

    for (const BaseNode* root : m_nodes) {
        enter(root);
        while (!path.empty()) {
            Visit& visit = path.back();
            if (visit.unmeasuredOperands.empty()) {
                sizes[visit.node] = visit.size;
                path.pop_back();
                continue;
            }
            const NodePort operand = visit.unmeasuredOperands.back();
            if (!hasName(operand)) {
                const auto size = sizes.find(operand.node);
                if (size == sizes.end()) {
                    // The operand stays in the list and is looked at again once its size is known.
                    // `visit` may dangle after this call, because `path` can reallocate, so the
                    // loop must start afresh.
                    enter(operand.node);
                    continue;
                }
                // An operand still being measured lies on the current path and so closes a loop,
                // which would unfold without end. Whether cut for that or for its size, it adds
                // nothing to this expression.
                if (size->second == BEING_MEASURED || size->second > MAX_UNFOLDED_NODES)
                    addVariable(operand);
                else
                    visit.size += size->second;
            }
            visit.unmeasuredOperands.pop_back();
        }
    }
}

} // namespace tsvl::vhdl
