/*
 * Gathers the attributes of a signal or variable from the synthesis tool and writes them as VHDL.
 * Each attribute is declared at its first use, and the types seen so far are kept, so one writer
 * must serve the whole declarative region.
 */
#include "tsvl/export/vhdl/AttributeWriter.h"

#include "tsvl/export/vhdl/AST.h"
#include "tsvl/export/vhdl/BaseGrouping.h"
#include "tsvl/hlim/supportNodes/Node_Attributes.h"
#include "tsvl/utils/Exceptions.h"
#include "tsvl/utils/Text.h"

namespace tsvl::vhdl {

void AttributeWriter::writeFor(hlim::NodePort port, std::string_view objectName, bool isVariable) {
    const AST& ast = m_grouping.getAST();
    ResolvedAttributes attributes;
    // The register's attributes go in before those of the attribute nodes, and so win when both
    // give the same name.
    if (port.node->is<hlim::Node_Register>()) {
        const hlim::Clock* clock = port.node->getClocks()[0];
        TSVL_CHECK(clock != nullptr);
        ast.getSynthesisTool().resolveRegisterAttributes(clock->getRegAttribs(), attributes);
    }
    for (const hlim::Node_Attributes* node : ast.getLiveLogic().getAttributeNodes(port))
        ast.getSynthesisTool().resolveSignalAttributes(node->getAttribs(), attributes);
    write(attributes, objectName, isVariable);
}

void AttributeWriter::write(const ResolvedAttributes& attributes, std::string_view objectName, bool isVariable) {
    for (const auto& [name, attribute] : attributes) {
        declare(name, attribute);
        m_grouping.getAST().getCodeFormatting().indent(m_stream, m_depth)
            << "ATTRIBUTE " << name << " of " << objectName << " : " << (isVariable ? "VARIABLE" : "SIGNAL") << " is "
            << attribute.value << ";\n";
    }
}

void AttributeWriter::declare(const std::string& name, const ResolvedAttribute& attribute) {
    const std::string type = utils::toLower(attribute.type);
    // VHDL ignores case, so "Keep" after "keep" finds the same entry: it is not declared again,
    // and a different type is an error.
    const auto [declared, isNew] = m_declaredTypes.try_emplace(utils::toLower(name), type);
    if (declared->second != type)
        utils::throwDesignError(__FILE__, __LINE__, "it->second.type == attrib.second.type",
                                "Same attribute can't have different types! '" + name + "' is given as " +
                                    declared->second + " and as " + type + '.');
    if (!isNew)
        return;
    // Checked at the first use only; later uses have returned above.
    TSVL_DESIGN_CHECK(!m_grouping.getNamespaceScope().isNameInUse(declared->first),
                      "The attribute name '" + name + "' is reserved, or names something else in the design.");
    m_grouping.getAST().getCodeFormatting().indent(m_stream, m_depth)
        << "ATTRIBUTE " << name << " : " << attribute.type << ";\n";
}

} // namespace tsvl::vhdl
