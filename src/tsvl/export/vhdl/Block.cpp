/*
 * Turns an area and everything nested in it into one VHDL block statement. Building flattens the
 * instances of the nested areas into the block but keeps their logic apart in processes named
 * after the direct child areas.
 */
#include "tsvl/export/vhdl/Block.h"

#include "tsvl/export/vhdl/AttributeWriter.h"
#include "tsvl/hlim/NodeGroup.h"
#include "tsvl/utils/Exceptions.h"

namespace tsvl::vhdl {

Block::Block(BasicBlock& parent, const std::string& desiredName)
    : BasicBlock(parent.getAST(), &parent, parent.getNamespaceScope()) {
    // The label comes from the parent's scope, since that is where it is declared and must be
    // unique.
    m_name = parent.getNamespaceScope().allocateBlockName(orUnnamed(desiredName));
}

void Block::buildFrom(const hlim::NodeGroup* nodeGroup) {
    TSVL_CHECK(nodeGroup->getGroupType() == hlim::NodeGroup::GroupType::AREA);
    m_comment = nodeGroup->getComment();
    collectInstances(nodeGroup, true);
    // Only the area's own nodes go in here. If it holds B and B holds C, the nodes of B and C
    // together go into processes named after B.
    routeNodesToProcesses("default", nodeGroup, false);
    for (const auto& child : nodeGroup->getChildren())
        if (child->getGroupType() == hlim::NodeGroup::AREA)
            routeNodesToProcesses(child->getName(), child.get(), true);
}

void Block::writeVHDL(std::ostream& stream) const {
    formatting().formatBlockComment(stream, m_name, m_comment);
    indent(stream, 1) << m_name << " : BLOCK\n";
    AttributeWriter attributes(stream, *this, 1);
    writeLocalDeclarations(stream, false, 1, attributes);
    indent(stream, 1) << "BEGIN\n";
    writeStatements(stream, 2);
    indent(stream, 1) << "END BLOCK;\n\n";
}

} // namespace tsvl::vhdl
