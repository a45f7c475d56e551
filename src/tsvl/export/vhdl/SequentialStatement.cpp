/*
 * Turns the nodes of a combinatory process into sequential VHDL statements and puts these in a
 * working order. While the text is built, an ExpressionFormatter gathers the ports read by name
 * and the comments, and both travel with the text in a SequentialStatement. sortByDependency then
 * needs nothing but those inputs and outputs to place writers before readers. That order matters
 * because a variable holds its new value only after its assignment has run.
 */
#include "tsvl/export/vhdl/SequentialStatement.h"

#include "tsvl/export/vhdl/AST.h"
#include "tsvl/export/vhdl/ExpressionFormatter.h"
#include "tsvl/export/vhdl/Literals.h"
#include "tsvl/hlim/coreNodes/Node_Multiplexer.h"
#include "tsvl/hlim/coreNodes/Node_Pin.h"
#include "tsvl/hlim/coreNodes/Node_PriorityConditional.h"
#include "tsvl/hlim/supportNodes/Node_SignalTap.h"
#include "tsvl/utils/Exceptions.h"

#include <bit>
#include <queue>
#include <sstream>

namespace tsvl::vhdl {
namespace {

using namespace hlim;

// Fills the digits from the right: 5 in width 4 gives "0101". The value must fit into the width,
// or the iterator would run past the front of the string; writeCase stops before such a value.
std::string binaryDigits(size_t value, size_t width) {
    std::string digits(width, '0');
    for (auto digit = digits.rbegin(); value != 0; ++digit, value /= 2)
        *digit = value % 2 != 0 ? '1' : '0';
    return digits;
}

/// Builds the statement that gives one target its value.
class AssignmentBuilder {
public:
    AssignmentBuilder(const BaseGrouping& process, const VHDLSignalDeclaration& target, bool isVariable, int depth)
        : m_formatting(process.getAST().getCodeFormatting()), m_expressions(process), m_target(target),
          m_assignment(target.name + (isVariable ? " := " : " <= ")), m_depth(depth) {}

    // With forceUnfold the formatter is asked for the expression behind the port rather than its
    // name. formatAssignment needs that, since it passes the very port that is being assigned.
    void assign(NodePort value, bool forceUnfold = false) {
        line(0) << m_assignment << m_expressions.formatValue(value, m_target, m_depth + 1, forceUnfold) << ";\n";
    }

    // Two inputs under a one-bit selector become an IF, with input 1 in the THEN branch and input
    // 0 in the ELSE branch. Other shapes become a CASE, except that a selector of width zero can
    // pick nothing but input 0, which is then assigned directly. An unconnected selector counts as
    // one bit wide.
    void select(const Node_Multiplexer& mux) {
        const NodePort selector = mux.getDriver(Node_Multiplexer::SELECTOR_PORT);
        const size_t selectorWidth = selector.node ? getOutputWidth(selector) : 1;
        if (mux.getNumDataInputs() == 2 && selectorWidth == 1)
            writeIfChain({{selector, mux.getDriver(Node_Multiplexer::dataPort(1))}},
                         mux.getDriver(Node_Multiplexer::dataPort(0)));
        else if (selectorWidth > 0)
            writeCase(mux, selector, selectorWidth);
        else
            assign(mux.getNumDataInputs() > 0 ? mux.getDriver(Node_Multiplexer::dataPort(0)) : NodePort{});
        m_expressions.addCommentOf(mux);
    }

    // The conditions are tested in index order, so if several hold at once the lowest index wins.
    void select(const Node_PriorityConditional& node) {
        std::vector<Choice> choices;
        for (size_t i = 0; i < node.getNumChoices(); ++i)
            choices.push_back({node.getDriver(Node_PriorityConditional::conditionPort(i)),
                               node.getDriver(Node_PriorityConditional::valuePort(i))});
        writeIfChain(choices, node.getDriver(Node_PriorityConditional::DEFAULT_PORT));
        m_expressions.addCommentOf(node);
    }

    // To be called last: the dependencies, comments and code are complete only once assign or
    // select has run.
    [[nodiscard]] SequentialStatement finish(const BaseNode& node, NodePort output) const {
        return {m_expressions.getDependencies(), output, m_code.str(), m_expressions.getComments(), node.getId()};
    }

private:
    struct Choice {
        NodePort condition;
        NodePort value;
    };

    std::ostream& line(int level) { return m_formatting.indent(m_code, m_depth + level); }

    std::string branch(NodePort value) {
        return m_assignment + m_expressions.formatValue(value, m_target, m_depth + 2) + ";\n";
    }

    void writeIfChain(const std::vector<Choice>& choices, NodePort otherwise) {
        if (choices.empty())
            return assign(otherwise);
        for (const Choice& choice : choices) {
            // The first choice is recognised by its address, which works because the loop variable
            // is a reference into the vector; a copy would make every line an ELSIF.
            line(0) << (&choice == &choices.front() ? "IF " : "ELSIF ")
                    << m_expressions.formatCondition(choice.condition, m_depth + 1) << " THEN\n";
            line(1) << branch(choice.value);
        }
        // The ELSE gives the target a value on the remaining path too; without it the process
        // would have to remember the old value, which synthesis turns into a latch.
        line(0) << "ELSE\n";
        line(1) << branch(otherwise);
        line(0) << "END IF;\n";
    }

    void writeCase(const Node_Multiplexer& mux, NodePort selector, size_t selectorWidth) {
        line(0) << "CASE " << m_expressions.formatNumber(selector, m_depth + 1) << " IS\n";
        // Stops at the first input that the selector cannot reach. With a 2-bit selector and five
        // inputs, index 4 needs three bits, so the last choice written is "11".
        for (size_t i = 0; i < mux.getNumDataInputs() && std::bit_width(i) <= selectorWidth; ++i)
            line(1) << "WHEN \"" << binaryDigits(i, selectorWidth) << "\" => "
                    << branch(mux.getDriver(Node_Multiplexer::dataPort(i)));
        // A CASE must cover all selector values. OTHERS takes those without an input, such as "11"
        // for three inputs and two bits, and those with digits other than 0 and 1. A scalar target
        // gets a single X.
        const std::string undefined(isVector(m_target.dataType) ? m_target.width : 1, 'X');
        line(1) << "WHEN OTHERS => " << m_assignment << formatLiteral(undefined, m_target.dataType) << ";\n";
        line(0) << "END CASE;\n";
    }

    const CodeFormatting& m_formatting;
    ExpressionFormatter m_expressions;
    // Held by reference, so the declaration must outlive the builder.
    const VHDLSignalDeclaration& m_target;
    std::string m_assignment;
    int m_depth;
    std::ostringstream m_code;
};

} // namespace

// Local signals of the process are variables and take ":="; other targets take "<=". The port must
// have a node, since its id goes into the statement.
SequentialStatement formatAssignment(const BaseGrouping& process, NodePort port, int depth) {
    AssignmentBuilder builder(process, process.getNamespaceScope().getNodePortName(port),
                              process.getLocalSignals().contains(port), depth);
    if (const auto* mux = nodeCast<Node_Multiplexer>(port.node))
        builder.select(*mux);
    else if (const auto* conditional = nodeCast<Node_PriorityConditional>(port.node))
        builder.select(*conditional);
    else
        builder.assign(port, true);
    return builder.finish(*port.node, port);
}

SequentialStatement formatPinAssignment(const BaseGrouping& process, const Node_Pin& pin, int depth) {
    AssignmentBuilder builder(process, process.getNamespaceScope().getIoPinName(&pin), false, depth);
    builder.assign(pin.getDriver(0));
    return builder.finish(pin, {});
}

SequentialStatement formatAssertion(const BaseGrouping& process, const Node_SignalTap& tap, int depth) {
    // These checks leave two levels and two triggers, so the two-way choices below cover whatever
    // gets past them.
    TSVL_CHECK(tap.getLevel() == Node_SignalTap::LVL_ASSERT || tap.getLevel() == Node_SignalTap::LVL_WARN);
    TSVL_CHECK(tap.getTrigger() == Node_SignalTap::TRIG_FIRST_INPUT_HIGH ||
               tap.getTrigger() == Node_SignalTap::TRIG_FIRST_INPUT_LOW);

    ExpressionFormatter expressions(process);
    const std::string input = expressions.formatCondition(tap.getDriver(0), depth + 1);
    std::ostringstream code;
    // A VHDL assertion reports when its condition is false, so a tap that triggers on a high input
    // has the input negated, while one that triggers on a low input uses it as it is.
    process.getAST().getCodeFormatting().indent(code, depth)
        << "ASSERT " << (tap.getTrigger() == Node_SignalTap::TRIG_FIRST_INPUT_HIGH ? "not (" + input + ')' : input)
        << (tap.getLevel() == Node_SignalTap::LVL_ASSERT ? " severity error;\n" : " severity warning;\n");
    return {expressions.getDependencies(), {}, code.str(), expressions.getComments(), tap.getId()};
}

// A topological sort that counts, for each statement, the inputs still to be written. If 7 writes
// what 3 reads and 5 stands alone, 5 and 7 are ready at first and the result is 5, 7, 3.
std::vector<const SequentialStatement*> sortByDependency(const std::vector<SequentialStatement>& statements) {
    std::unordered_map<NodePort, std::vector<size_t>> readers;
    // All outputs are entered before any input is looked up. An input not found here comes from
    // outside the statements and is not waited for.
    for (const SequentialStatement& statement : statements)
        readers.try_emplace(statement.output);

    using Candidate = std::pair<uint64_t, size_t>;
    // std::greater puts the smallest pair on top. The index breaks ties between equal ids, which
    // keeps the output reproducible.
    std::priority_queue<Candidate, std::vector<Candidate>, std::greater<>> ready;
    std::vector<size_t> missingInputs(statements.size());
    for (size_t i = 0; i < statements.size(); ++i) {
        for (const NodePort input : statements[i].inputs)
            if (const auto written = readers.find(input); written != readers.end()) {
                // An input listed twice is counted twice and also released twice, so the counts
                // still reach zero.
                written->second.push_back(i);
                ++missingInputs[i];
            }
        if (missingInputs[i] == 0)
            ready.emplace(statements[i].sortIdx, i);
    }

    // The pointers lead into the caller's vector, which must stay alive and unchanged while they
    // are in use.
    std::vector<const SequentialStatement*> sorted;
    while (!ready.empty()) {
        sorted.push_back(&statements[ready.top().second]);
        ready.pop();
        for (const size_t reader : readers[sorted.back()->output])
            if (--missingInputs[reader] == 0)
                ready.emplace(statements[reader].sortIdx, reader);
    }
    // Statements on a cycle, or that read their own output, never get down to zero missing inputs
    // and so are absent from the result.
    TSVL_CHECK(sorted.size() == statements.size(), "Cyclic dependency of signals detected!");
    return sorted;
}

} // namespace tsvl::vhdl
