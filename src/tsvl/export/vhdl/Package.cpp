/*
 * Writes the frame of a VHDL package, with its declaration and body, and leaves the contents to
 * the derived class through writeDeclarations and writeBody. The name is allocated on construction
 * in the scope of the AST, so it is fixed before a use clause is written.
 */
#include "tsvl/export/vhdl/Package.h"

#include "tsvl/export/vhdl/AST.h"
#include "tsvl/export/vhdl/Syntax.h"

namespace tsvl::vhdl {

Package::Package(AST& ast, const std::string& desiredName)
    : m_ast(ast), m_name(ast.getNamespaceScope().allocateEntityName(orUnnamed(desiredName))) {}

// The package body is written even if writeBody adds nothing to it.
void Package::writeVHDL(std::ostream& stream) const {
    stream << m_ast.getCodeFormatting().getFileHeader() << IEEE_LIBRARIES;
    stream << "PACKAGE " << m_name << " IS\n";
    writeDeclarations(stream);
    stream << "END PACKAGE " << m_name << ";\n\nPACKAGE BODY " << m_name << " IS\n";
    writeBody(stream);
    stream << "END PACKAGE BODY " << m_name << ";\n";
}

void Package::writeUseClause(std::ostream& stream) const {
    stream << "LIBRARY work;\nUSE work." << m_name << ".all;\n\n";
}

std::ostream& Package::indent(std::ostream& stream, int depth) const {
    return m_ast.getCodeFormatting().indent(stream, depth);
}

} // namespace tsvl::vhdl
