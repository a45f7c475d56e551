/*
 * Provides what VHDL processes have in common: a label, the nodes they compute, the names of their
 * constants and variables, and the text around the statements. A derived class supplies the
 * statements in writeVHDL, between writeHead and writeEnd.
 */
#include "tsvl/export/vhdl/Process.h"

#include "tsvl/export/vhdl/AST.h"
#include "tsvl/export/vhdl/AttributeWriter.h"

namespace tsvl::vhdl {

Process::Process(BaseGrouping& parent, const std::string& desiredName, bool clocked)
    : BaseGrouping(parent.getAST(), &parent, parent.getNamespaceScope()) {
    // The label is declared in the enclosing region, so it comes from the parent's scope and not
    // from the process's own.
    m_name = parent.getNamespaceScope().allocateProcessName(orUnnamed(desiredName), clocked);
}

void Process::buildFrom(std::vector<const hlim::BaseNode*> nodes) {
    m_nodes = std::move(nodes);
    for (const hlim::BaseNode* node : m_nodes)
        m_ast.assignNodeToGrouping(node, this);
}

void Process::allocateNames() {
    // Constants go first, so they win if a variable proposes the same name.
    allocateSignalNames(m_constants, CodeFormatting::SIG_CONSTANT);
    allocateSignalNames(m_localSignals, CodeFormatting::SIG_LOCAL_VARIABLE);
}

void Process::writeHead(std::ostream& stream, int indentation, std::string_view sensitivityList) const {
    indent(stream, indentation) << m_name << " : PROCESS(" << sensitivityList << ")\n";
    AttributeWriter attributes(stream, *this, indentation);
    writeLocalDeclarations(stream, true, indentation, attributes);
    indent(stream, indentation) << "BEGIN\n";
}

void Process::writeEnd(std::ostream& stream, int indentation) const {
    indent(stream, indentation) << "END PROCESS;\n\n";
}

} // namespace tsvl::vhdl
