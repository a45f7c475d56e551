#pragma once

#include "tsvl/export/vhdl/BaseGrouping.h"

namespace tsvl::hlim {
struct OutputRange;
}

namespace tsvl::vhdl {

/// Writes the expressions of one statement, each with exactly the type and width that its place needs. This is the one
/// place that knows how each kind of node looks in VHDL.
///
/// An output that has a name in the grouping is read by that name; any other is unfolded into the operation of its
/// node. `indentation` is the depth at which a long concatenation goes on.
class ExpressionFormatter {
public:
    explicit ExpressionFormatter(const BaseGrouping& grouping) : m_grouping(grouping) {}

    /// The right-hand side of an assignment to `target`. With `forceUnfold`, `port` itself is never read by name.
    [[nodiscard]] std::string formatValue(hlim::NodePort port, const VHDLSignalDeclaration& target, int indentation,
                                          bool forceUnfold = false);
    [[nodiscard]] std::string formatCondition(hlim::NodePort port, int indentation);
    /// The condition of an enable input; empty if nothing drives it, since it then always holds.
    [[nodiscard]] std::string formatEnable(hlim::NodePort port);
    /// An UNSIGNED of at least one bit whose type needs no context: a selector or an address.
    [[nodiscard]] std::string formatNumber(hlim::NodePort port, int indentation);

    void addCommentOf(const hlim::BaseNode& node);
    /// The comments of the nodes met so far, and warnings.
    [[nodiscard]] const std::string& getComments() const { return m_comments; }
    /// The ports read by name so far, once for each use.
    [[nodiscard]] const std::vector<hlim::NodePort>& getDependencies() const { return m_dependencies; }

private:
    struct Expression {
        enum Form {
            TYPED,      ///< Its type follows from its own text.
            UNTYPED,    ///< Made of literals and single bits: takes the type that its place gives it.
            UNCONNECTED ///< An untyped literal of nothing but X.
        };

        std::string text;
        Form form = TYPED;

        /// The text, qualified if that is needed to give it this type.
        [[nodiscard]] std::string as(VHDLDataType type) const;
    };

    /// `width` is that of the place, which only matters where the port has nothing to put there.
    Expression formatExpression(hlim::NodePort port, VHDLDataType context, size_t width, bool forceUnfold = false);
    Expression formatOperand(hlim::NodePort port, VHDLDataType context);
    Expression unfold(const hlim::BaseNode& node, VHDLDataType context);

    Expression formatArithmetic(const hlim::Node_Arithmetic& node, VHDLDataType context);
    Expression formatLogic(const hlim::Node_Logic& node, VHDLDataType context);
    Expression formatCompare(const hlim::Node_Compare& node, VHDLDataType context);
    Expression formatRewire(const hlim::Node_Rewire& node, VHDLDataType context);
    Expression formatPiece(const hlim::Node_Rewire& node, const hlim::OutputRange& piece, VHDLDataType context);

    /// Bits of a vector that has a name or is a pin.
    Expression formatSlice(hlim::NodePort port, size_t offset, size_t width, VHDLDataType context);
    /// Records the dependency.
    const VHDLSignalDeclaration& readByName(hlim::NodePort port);

    static Expression formatName(const VHDLSignalDeclaration& declaration, VHDLDataType context);
    static Expression formatBits(const std::string& digits, VHDLDataType context);

    const BaseGrouping& m_grouping;
    int m_indentation = 0;
    std::string m_comments;
    std::vector<hlim::NodePort> m_dependencies;
};

/// Writes `statement` and its semicolon, inside an "IF" unless `condition` is empty.
void writeGuarded(std::ostream& stream, int depth, const CodeFormatting& formatting, const std::string& condition,
                  const std::string& statement);

} // namespace tsvl::vhdl
