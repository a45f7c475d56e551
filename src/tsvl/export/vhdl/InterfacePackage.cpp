/*
 * Writes a VHDL package of constants from content that the caller supplies. The constructor
 * rejects names and naturals that VHDL cannot take, so the writing methods can emit the values
 * unchecked.
 */
#include "tsvl/export/vhdl/InterfacePackage.h"

#include "tsvl/export/vhdl/AST.h"
#include "tsvl/export/vhdl/Syntax.h"
#include "tsvl/utils/Exceptions.h"

#include <ostream>

namespace tsvl::vhdl {
namespace {

/// The largest natural that every VHDL tool has.
constexpr uint64_t MAX_NATURAL = 2147483647;

} // namespace

InterfacePackage::InterfacePackage(AST& ast, const InterfacePackageContent& content)
    : Package(ast, content.getName()), m_content(content) {
    // The base class may have settled on another name than the one asked for; comparing the two
    // turns that into an error instead of a silent renaming.
    TSVL_DESIGN_CHECK(m_name == m_content.getName(), "The desired name of the interface package could not be used "
                                                     "because it is invalid or clashes with another identifier!");
    // 2147483647 still passes, 2147483648 does not.
    for (const auto& constant : content.getNaturalConstants())
        TSVL_DESIGN_CHECK(constant.value <= MAX_NATURAL, "The value " + std::to_string(constant.value) + " of " +
                                                             constant.name + " is too large for a VHDL natural.");
}

void InterfacePackage::writeDeclarations(std::ostream& stream) const {
    for (const auto& [name, value, comment] : m_content.getNaturalConstants())
        writeConstant(stream, name, "natural", std::to_string(value), comment);
    // Values are written as they stand, so they must bring their own VHDL quotes. A vector of
    // width zero gets an empty string literal in place of its value.
    for (const auto& [name, value, width, comment] : m_content.getBVecConstants())
        writeConstant(stream, name, "std_logic_vector" + bitRange(0, width), width > 0 ? value : "\"\"", comment);
    for (const auto& [name, value, comment] : m_content.getBitConstants())
        writeConstant(stream, name, "std_logic", value, comment);
}

void InterfacePackage::writeConstant(std::ostream& stream, std::string_view name, std::string_view type,
                                     std::string_view value, std::string_view comment) const {
    // An empty comment adds no line; any other goes above its constant.
    if (!comment.empty())
        m_ast.getCodeFormatting().formatCommentLines(stream, 1, comment);
    indent(stream, 1) << "constant " << name << " : " << type << " := " << value << ";\n";
}

} // namespace tsvl::vhdl
