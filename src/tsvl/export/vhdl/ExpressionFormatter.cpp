/*
 * Turns the logic behind a port into VHDL text by recursion. The public methods choose the type
 * that the place needs. formatExpression then checks the width and either reads the port by name
 * or lets unfold pick the method for its node, which comes back here for the operands. Each result
 * carries a form that tells whether its text has a type of its own, and the callers qualify it
 * where VHDL could not resolve an operator otherwise. Comments and dependencies pile up in the
 * formatter across calls, so each statement needs its own.
 */
#include "tsvl/export/vhdl/ExpressionFormatter.h"

#include "tsvl/export/vhdl/AST.h"
#include "tsvl/export/vhdl/Literals.h"
#include "tsvl/export/vhdl/Syntax.h"
#include "tsvl/hlim/coreNodes/Node_Arithmetic.h"
#include "tsvl/hlim/coreNodes/Node_Compare.h"
#include "tsvl/hlim/coreNodes/Node_Constant.h"
#include "tsvl/hlim/coreNodes/Node_Logic.h"
#include "tsvl/hlim/coreNodes/Node_Pin.h"
#include "tsvl/hlim/coreNodes/Node_Rewire.h"
#include "tsvl/hlim/supportNodes/Node_ExportOverride.h"
#include "tsvl/utils/Exceptions.h"

#include <algorithm>
#include <array>
#include <sstream>

namespace tsvl::vhdl {
namespace {

using namespace hlim;
using enum VHDLDataType;

/// Each indexed by its node's operation.
constexpr std::array ARITHMETIC_OPERATORS = {" + ", " - ", " * ", " / ", " MOD "};
constexpr std::array LOGIC_OPERATORS = {" and ", " nand ", " or ", " nor ", " xor ", " xnor ", " not "};
constexpr std::array COMPARE_OPERATORS = {" = ", " /= ", " < ", " > ", " <= ", " >= "};

// The break comes before the piece with index 15, so the first line holds 15 pieces and each full
// line after it 16.
constexpr size_t PIECES_PER_LINE = 16;

const char* operatorText(std::span<const char* const> operators, size_t operation) {
    TSVL_CHECK(operation < operators.size(), "Unhandled operation!");
    return operators[operation];
}

// An unconnected port counts as having no bits, so a test for width 0 covers both cases.
size_t widthOf(NodePort port) {
    return port.node ? getOutputWidth(port) : 0;
}

bool isVectorPort(NodePort port) {
    return port.node && outputIsBVec(port);
}

/// numeric_std makes nothing of an empty operand, so one without bits stands as a single one.
size_t operandWidth(NodePort port) {
    return std::max<size_t>(widthOf(port), 1);
}

/// The width that numeric_std gives the result.
size_t resultWidth(Node_Arithmetic::Op operation, size_t left, size_t right) {
    // For operands of 8 and 4 bits this gives 12 for MUL, 8 for DIV, 4 for REM and 8 for the
    // others.
    switch (operation) {
    case Node_Arithmetic::MUL: return left + right;
    case Node_Arithmetic::DIV: return left;
    case Node_Arithmetic::REM: return right;
    default: return std::max(left, right);
    }
}

std::string convert(const std::string& text, VHDLDataType from, VHDLDataType to) {
    return from == to ? text : std::string(typeName(to)) + '(' + text + ')';
}

// An IF needs a BOOLEAN, which VHDL does not derive from a STD_LOGIC, hence the comparison.
std::string bitIn(const std::string& bit, VHDLDataType context) {
    return context == BOOL ? bit + " = '1'" : bit;
}

// The opposite case: a comparison is a BOOLEAN already and needs a function to become a bit. The
// context has to be BOOL or STD_LOGIC. Vector places do not get here with a bit, as
// formatExpression wraps it in an aggregate first.
std::string conditionIn(const std::string& condition, VHDLDataType context) {
    return (context == STD_LOGIC ? "bool2stdlogic(" : "(") + condition + ')';
}

} // namespace

// A literal such as "0101" could be of several array types, so it becomes UNSIGNED'("0101"). Typed
// text is returned as it is, without a check that its type is the one asked for.
std::string ExpressionFormatter::Expression::as(VHDLDataType type) const {
    return form == TYPED ? text : std::string(typeName(type)) + "'(" + text + ')';
}

std::string ExpressionFormatter::formatValue(NodePort port, const VHDLSignalDeclaration& target, int indentation,
                                             bool forceUnfold) {
    m_indentation = indentation;
    Expression value =
        formatExpression(port, target.dataType, isVector(target.dataType) ? target.width : 1, forceUnfold);
    // The short aggregate takes its length from the target of the assignment. Inside an operation
    // there may be no such length, which is why formatExpression spells out every X instead.
    if (value.form == Expression::UNCONNECTED && isVector(target.dataType))
        return "(others => 'X')";
    return std::move(value.text);
}

std::string ExpressionFormatter::formatCondition(NodePort port, int indentation) {
    m_indentation = indentation;
    return formatExpression(port, BOOL, 1).text;
}

// Without this test an undriven enable would reach formatBits as X and become a condition that
// never holds. The indentation is the one left by the previous call on this formatter.
std::string ExpressionFormatter::formatEnable(NodePort port) {
    const bool isDriven = m_grouping.getAST().getLiveLogic().getSource(port).node != nullptr;
    return isDriven ? formatCondition(port, m_indentation) : std::string();
}

std::string ExpressionFormatter::formatNumber(NodePort port, int indentation) {
    m_indentation = indentation;
    return formatOperand(port, UNSIGNED).as(UNSIGNED);
}

void ExpressionFormatter::addCommentOf(const BaseNode& node) {
    if (!node.getComment().empty())
        m_comments += node.getComment() + '\n';
}

auto ExpressionFormatter::formatExpression(NodePort port, VHDLDataType context, size_t width, bool forceUnfold)
    -> Expression {
    // The order of these checks matters: a place without bits takes an empty literal, with no
    // warning, even if nothing is connected.
    if (width == 0)
        return formatBits({}, context);
    if (widthOf(port) == 0) {
        m_comments += "-- Warning: Unconnected node, using others=>X\n";
        return {formatBits(std::string(width, 'X'), context).text, Expression::UNCONNECTED};
    }
    // Widths are never adjusted silently. A port that has bits must have exactly as many as its
    // place.
    TSVL_CHECK(widthOf(port) == width, "The " + port.node->getTypeName() + " node '" + port.node->getName() + "' has " +
                                           std::to_string(widthOf(port)) + " bits where " + std::to_string(width) +
                                           " are needed.");
    // VHDL has no positional aggregate of one element, so a single bit is put into a vector by its
    // index, as in (0 => a). The aggregate has no type of its own.
    if (isVector(context) && !isVectorPort(port))
        return {"(0 => " + formatExpression(port, STD_LOGIC, 1, forceUnfold).text + ')', Expression::UNTYPED};

    addCommentOf(*port.node);
    // forceUnfold is for the statement that gives the port its value, which would otherwise read
    // "a <= a". It is not handed on to unfold, so the operands are still read by name.
    if (!forceUnfold && m_grouping.hasName(port))
        return formatName(readByName(port), context);
    return unfold(*port.node, context);
}

// A connected vector without bits stands as the number 0, whereas an unconnected port goes on to
// formatExpression and becomes a single X with a warning.
auto ExpressionFormatter::formatOperand(NodePort port, VHDLDataType context) -> Expression {
    if (isVectorPort(port) && widthOf(port) == 0)
        return formatBits("0", context);
    return formatExpression(port, context, operandWidth(port));
}

// Signals and export overrides add no text and pass the context on to their driver. Kinds without
// a case, such as registers, must have a name in the grouping, or the export fails here. A loop
// needs a named port somewhere too, since the recursion ends only at names and at nodes without
// operands to unfold.
auto ExpressionFormatter::unfold(const BaseNode& node, VHDLDataType context) -> Expression {
    const NamespaceScope& scope = m_grouping.getNamespaceScope();
    const size_t width = node.getOutputConnectionType(0).width;
    switch (node.getKind()) {
    case NodeKind::SIGNAL: return formatExpression(node.getDriver(0), context, width);
    case NodeKind::EXPORT_OVERRIDE:
        return formatExpression(node.getDriver(Node_ExportOverride::EXPORT_INPUT), context, width);
    case NodeKind::CLK_2_SIGNAL:
        return formatName(scope.getClockName(node.getClocks()[0]->getClockPinSource()), context);
    case NodeKind::CLK_RST_2_SIGNAL:
        return formatName(scope.getResetName(node.getClocks()[0]->getResetPinSource()), context);
    case NodeKind::PIN: return formatName(scope.getIoPinName(nodeCast<Node_Pin>(&node)), context);
    case NodeKind::ARITHMETIC: return formatArithmetic(*nodeCast<Node_Arithmetic>(&node), context);
    case NodeKind::LOGIC: return formatLogic(*nodeCast<Node_Logic>(&node), context);
    case NodeKind::COMPARE: return formatCompare(*nodeCast<Node_Compare>(&node), context);
    case NodeKind::REWIRE: return formatRewire(*nodeCast<Node_Rewire>(&node), context);
    case NodeKind::CONSTANT: return formatBits(formatDigits(nodeCast<Node_Constant>(&node)->getValue()), context);
    default: TSVL_FAIL("Unhandled node type! (" + node.getTypeName() + ')');
    }
}

auto ExpressionFormatter::formatArithmetic(const Node_Arithmetic& node, VHDLDataType context) -> Expression {
    const Expression left = formatOperand(node.getDriver(0), UNSIGNED);
    const Expression right = formatOperand(node.getDriver(1), UNSIGNED);
    // One typed operand is enough for VHDL to find the operator. If the right one is untyped, the
    // left one is qualified: UNSIGNED'("0101") + "0011".
    std::string text = (right.form == Expression::TYPED ? left.text : left.as(UNSIGNED)) +
                       operatorText(ARITHMETIC_OPERATORS, node.getOp()) + right.text;

    // An 8 by 8 bit product has 16 bits, so an output of 8 is written as resize(a * b, 8). The
    // operand widths are those really written, where an empty operand counts as one bit.
    const size_t width = node.getOutputConnectionType(0).width;
    if (resultWidth(node.getOp(), operandWidth(node.getDriver(0)), operandWidth(node.getDriver(1))) != width)
        text = "resize(" + text + ", " + std::to_string(width) + ')';

    // The place wants a bit, but the operation yields a vector, of one bit here. Comparing it with
    // "1" gives a condition, which conditionIn fits to the place.
    if (!isVector(context))
        return {conditionIn('(' + text + ") = \"1\"", context)};
    return {context == UNSIGNED ? '(' + text + ')' : convert(text, UNSIGNED, context)};
}

// The operators exist for BOOLEAN, STD_LOGIC and vectors alike, so the operands take the context
// of the result and nothing is converted around them.
auto ExpressionFormatter::formatLogic(const Node_Logic& node, VHDLDataType context) -> Expression {
    const size_t width = node.getOutputConnectionType(0).width;
    const char* operation = operatorText(LOGIC_OPERATORS, node.getOp());
    const Expression left = formatExpression(node.getDriver(0), context, width);
    if (node.getOp() == Node_Logic::NOT)
        return {'(' + (operation + left.text) + ')', std::min(left.form, Expression::UNTYPED)};
    const Expression right = formatExpression(node.getDriver(1), context, width);
    // TYPED is the smallest form, so one typed operand makes the whole expression typed. The cap
    // at UNTYPED keeps an operation on two unconnected inputs from passing as a plain literal of
    // X.
    return {'(' + left.text + operation + right.text + ')', std::min({left.form, right.form, Expression::UNTYPED})};
}

auto ExpressionFormatter::formatCompare(const Node_Compare& node, VHDLDataType context) -> Expression {
    // numeric_std gives no useful answer for empty operands, so the node's own result for that
    // case is written as a constant.
    if (isVectorPort(node.getDriver(0)) && widthOf(node.getDriver(0)) == 0)
        return formatBits(node.getZeroWidthResult() ? "1" : "0", context);

    // If one side is a vector, a bit on the other side is written as a vector of one element. The
    // operands keep their own widths, as numeric_std compares the values of unsigned numbers of
    // unequal length.
    const VHDLDataType type = isVectorPort(node.getDriver(0)) || isVectorPort(node.getDriver(1)) ? UNSIGNED : STD_LOGIC;
    const Expression left = formatOperand(node.getDriver(0), type);
    const Expression right = formatOperand(node.getDriver(1), type);
    return {conditionIn((right.form == Expression::TYPED ? left.text : left.as(type)) +
                            operatorText(COMPARE_OPERATORS, node.getOp()) + right.text,
                        context)};
}

auto ExpressionFormatter::formatRewire(const Node_Rewire& node, VHDLDataType context) -> Expression {
    // The ranges start at the lowest bits, but "&" puts the highest on the left, so they are taken
    // in reverse. With input a below two constant zeros, the text is "00" & a.
    std::vector<OutputRange> pieces;
    std::copy_if(node.getOp().ranges.rbegin(), node.getOp().ranges.rend(), std::back_inserter(pieces),
                 [](const OutputRange& piece) { return piece.subwidth > 0; });
    // A single piece needs no concatenation and may stand in a scalar place. Several pieces have
    // at least two bits, so from here on the context is a vector.
    if (pieces.size() == 1)
        return formatPiece(node, pieces.front(), context);

    std::ostringstream text;
    Expression::Form form = Expression::UNTYPED;
    bool readsVector = false;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const bool isInput = pieces[i].source == OutputRange::INPUT;
        const NodePort driver = isInput ? node.getDriver(pieces[i].inputIdx) : NodePort{};
        const bool isBit = widthOf(driver) == 1 && !isVectorPort(driver);
        const Expression piece = formatPiece(node, pieces[i], isBit ? STD_LOGIC : UNSIGNED);
        // Only a typed vector piece settles the type of the concatenation. Bits and literals
        // joined by "&" could form any of the array types, so they leave the form untyped.
        if (isVectorPort(driver)) {
            readsVector = true;
            form = std::min(form, piece.form);
        }

        if (i > 0)
            text << " & ";
        if (i % PIECES_PER_LINE == PIECES_PER_LINE - 1)
            m_grouping.getAST().getCodeFormatting().indent(text << '\n', m_indentation);
        text << piece.text;
    }

    const Expression concatenation{std::move(text).str(), form};
    // The vector pieces were written as UNSIGNED, so the whole is converted, and qualified first
    // if none of them was typed. Without vector pieces, the bits and literals take the type of the
    // place by themselves.
    if (context == STD_LOGIC_VECTOR && readsVector)
        return {convert(concatenation.as(UNSIGNED), UNSIGNED, context)};
    return {'(' + concatenation.text + ')', form};
}

auto ExpressionFormatter::formatPiece(const Node_Rewire& node, const OutputRange& piece, VHDLDataType context)
    -> Expression {
    if (piece.source != OutputRange::INPUT)
        return formatBits(std::string(piece.subwidth, piece.source == OutputRange::CONST_ONE ? '1' : '0'), context);

    const NodePort driver = node.getDriver(piece.inputIdx);
    // A whole input may be unfolded like any operand. An unconnected one goes this way too and
    // fills the piece with X.
    if (widthOf(driver) == 0 || (piece.inputOffset == 0 && piece.subwidth == widthOf(driver)))
        return formatExpression(driver, context, piece.subwidth);
    return formatSlice(driver, piece.inputOffset, piece.subwidth, context);
}

// VHDL cannot index an arbitrary expression, so the port needs a name here or has to be a pin. Of
// an 8 bit vector, offset 4 with width 4 is the last slice of that width that passes the check.
auto ExpressionFormatter::formatSlice(NodePort port, size_t offset, size_t width, VHDLDataType context) -> Expression {
    TSVL_CHECK(offset + width <= widthOf(port), "A rewire node reads beyond its input.");
    addCommentOf(*port.node);
    const VHDLSignalDeclaration& vector =
        port.node->is<Node_Pin>() && !m_grouping.hasName(port)
            ? m_grouping.getNamespaceScope().getIoPinName(nodeCast<Node_Pin>(port.node))
            : readByName(port);
    if (isVector(context))
        return {convert(vector.name + bitRange(offset, width), vector.dataType, context)};
    return {bitIn(vector.name + '(' + std::to_string(offset) + ')', context)};
}

// The one place that records dependencies. Pins, clocks and resets are looked up without it and so
// do not appear among them.
const VHDLSignalDeclaration& ExpressionFormatter::readByName(NodePort port) {
    m_dependencies.push_back(port);
    return m_grouping.getNamespaceScope().getNodePortName(port);
}

// A vector in a scalar place has one bit, as formatExpression has checked, so index 0 reads all of
// it.
auto ExpressionFormatter::formatName(const VHDLSignalDeclaration& declaration, VHDLDataType context) -> Expression {
    if (isVector(context))
        return {convert(declaration.name, declaration.dataType, context)};
    return {bitIn(isVector(declaration.dataType) ? declaration.name + "(0)" : declaration.name, context)};
}

auto ExpressionFormatter::formatBits(const std::string& digits, VHDLDataType context) -> Expression {
    // As for any signal that holds X, the condition is not met.
    const bool isUndefinedCondition = context == BOOL && digits == "X";
    return {formatLiteral(isUndefinedCondition ? "0" : digits, context), Expression::UNTYPED};
}

// The statement comes without its semicolon. An empty condition, as formatEnable returns for an
// undriven enable, means that it is carried out unconditionally.
void writeGuarded(std::ostream& stream, int depth, const CodeFormatting& formatting, const std::string& condition,
                  const std::string& statement) {
    if (condition.empty()) {
        formatting.indent(stream, depth) << statement << ";\n";
        return;
    }
    formatting.indent(stream, depth) << "IF (" << condition << ") THEN\n";
    formatting.indent(stream, depth + 1) << statement << ";\n";
    formatting.indent(stream, depth) << "END IF;\n";
}

} // namespace tsvl::vhdl
