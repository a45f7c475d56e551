/*
 * Fills an entity from its node group, then writes it as a design unit and as an instantiation in
 * its parent. The steps have a fixed order: buildFrom sorts the nodes into processes and blocks,
 * allocateNames gives names to ports and contents, and the writing methods look those names up. An
 * instantiation reads both the entity's own scope and that of its parent, so both need their names
 * by then.
 */
#include "tsvl/export/vhdl/Entity.h"

#include "tsvl/export/vhdl/AST.h"
#include "tsvl/export/vhdl/AttributeWriter.h"
#include "tsvl/export/vhdl/Package.h"
#include "tsvl/export/vhdl/RegisterConfig.h"
#include "tsvl/export/vhdl/Syntax.h"
#include "tsvl/hlim/NodeGroup.h"
#include "tsvl/hlim/coreNodes/Node_Pin.h"
#include "tsvl/utils/Exceptions.h"

#include <algorithm>
#include <sstream>

namespace tsvl::vhdl {
namespace {

using namespace hlim;

// The direction stands between name and type in a port clause, so the line is put together here
// and only the type comes from the formatting.
std::string formatPort(const CodeFormatting& formatting, const VHDLSignalDeclaration& port, bool isInput) {
    std::ostringstream line;
    line << port.name << (isInput ? " : IN " : " : OUT ");
    formatting.formatDataType(line, port);
    return std::move(line).str();
}

} // namespace

// The name comes from the scope of the AST and not from the entity's own, because instantiations
// refer to it as "work.<name>", outside any entity. It is fixed at construction, before anything
// is built.
Entity::Entity(AST& ast, const std::string& desiredName, BasicBlock* parent)
    : BasicBlock(ast, parent, ast.getNamespaceScope()) {
    m_name = ast.getNamespaceScope().allocateEntityName(orUnnamed(desiredName));
}

// Nodes held by the group itself go to the processes named "default", and each child area is
// handled on its own. Children that are not areas are passed over by the loop.
void Entity::buildFrom(const NodeGroup* nodeGroup) {
    TSVL_CHECK(nodeGroup->getGroupType() == hlim::NodeGroup::GroupType::ENTITY);
    m_comment = nodeGroup->getComment();
    collectInstances(nodeGroup, false);
    routeNodesToProcesses("default", nodeGroup, false);
    for (const auto& child : nodeGroup->getChildren()) {
        if (child->getGroupType() != NodeGroup::AREA)
            continue;
        // VHDL allows no instantiation inside a process. An area that holds instances thus needs a
        // block, while any other area can become processes named after it.
        if (holdsInstances(child.get()))
            addBlock(child.get());
        else
            routeNodesToProcesses(child->getName(), child.get(), true);
    }
    sortStatements();
}

// The ports are named first, and the base class names the rest last. Signals, clocks, resets and
// pins each have their own kind of allocation, matching the lookups in writePorts.
void Entity::allocateNames() {
    allocateSignalNames(m_inputs, CodeFormatting::SIG_ENTITY_INPUT);
    allocateSignalNames(m_outputs, CodeFormatting::SIG_ENTITY_OUTPUT);
    for (const Clock* clock : m_clocks)
        m_namespaceScope.allocateClockName(clock, orUnnamed(clock->getName()));
    for (const Clock* reset : m_resets)
        m_namespaceScope.allocateResetName(reset, orUnnamed(reset->getResetName()));
    for (const Node_Pin* pin : m_ioPins) {
        // The interpretation decides, not the width: a pin that is not BOOL stays a vector even if
        // it has a single bit.
        const bool isBit = pin->getConnectionType().interpretation == ConnectionType::BOOL;
        m_namespaceScope.allocateIoPinName(pin, orUnnamed(pin->getName()),
                                           isBit ? VHDLDataType::STD_LOGIC : VHDLDataType::STD_LOGIC_VECTOR);
    }
    BasicBlock::allocateNames();
}

// The library and use clauses have to stand before the entity. They then hold for its architecture
// too, so they are not repeated there.
void Entity::writeVHDL(std::ostream& stream) const {
    AttributeWriter attributes(stream, *this, 0);
    stream << formatting().getFileHeader();
    writeLibraries(stream);
    formatting().formatEntityComment(stream, m_name, m_comment);
    stream << "ENTITY " << m_name << " IS \n";
    writePortBlock(stream, attributes);
    stream << "END " << m_name << ";\n\nARCHITECTURE impl OF " << m_name << " IS \n";
    writeDeclarations(stream, attributes);
    stream << "BEGIN\n";
    writeStatements(stream, 1);
    stream << "END impl;\n";
}

// Each association pairs the entity's own name with the parent's name for the same object, such as
// "in_a => s_a". Members of the parent are read here, so m_parent has to be set.
void Entity::writeInstantiation(std::ostream& stream, int indentation) const {
    std::vector<std::string> associations;
    const auto associate = [&](const auto& objects, auto lookUp) {
        for (const auto& object : objects)
            associations.push_back((m_namespaceScope.*lookUp)(object).name + " => " +
                                   (m_parent->getNamespaceScope().*lookUp)(object).name);
    };
    associate(m_clocks, &NamespaceScope::getClockName);
    associate(m_resets, &NamespaceScope::getResetName);
    associate(m_ioPins, &NamespaceScope::getIoPinName);
    associate(m_inputs, &NamespaceScope::getNodePortName);
    associate(m_outputs, &NamespaceScope::getNodePortName);

    indent(stream, indentation) << m_instanceName << " : entity work." << m_name << "(impl)";
    formatting().formatPortMap(stream, indentation, associations);
}

void Entity::writeDeclarations(std::ostream& stream, AttributeWriter& attributes) const {
    writeLocalDeclarations(stream, false, 0, attributes);
}

void Entity::writeLibraries(std::ostream& stream) const {
    stream << IEEE_LIBRARIES;
    // The set drops libraries that are collected more than once and gives them a stable order.
    std::set<std::string> libraries;
    collectLibraries(libraries);
    for (const std::string& library : libraries)
        stream << "LIBRARY " << library << ";\n\n";
    for (const auto& package : m_ast.getPackages())
        package->writeUseClause(stream);
}

std::vector<std::string> Entity::writePorts() const {
    // Sorting compares the ids as numbers, so node 9 comes before node 10. Ports of the same node
    // have equal ids and are ordered by their text, which keeps the output stable.
    std::vector<std::pair<uint64_t, std::string>> dataPorts;
    for (const Node_Pin* pin : m_ioPins)
        dataPorts.emplace_back(pin->getId(),
                               formatPort(formatting(), m_namespaceScope.getIoPinName(pin), pin->isInputPin()));
    for (const NodePort input : m_inputs)
        dataPorts.emplace_back(input.node->getId(),
                               formatPort(formatting(), m_namespaceScope.getNodePortName(input), true));
    for (const NodePort output : m_outputs) {
        // A signal starts with the value of the port that drives it, not with its own.
        const VHDLSignalDeclaration& port = m_namespaceScope.getNodePortName(output);
        dataPorts.emplace_back(output.node->getId(),
                               formatPort(formatting(), port, false) + formatInitialValue(output, port.dataType));
    }
    std::ranges::sort(dataPorts);

    std::vector<std::string> lines;
    for (const Clock* clock : m_clocks)
        lines.push_back(formatPort(formatting(), m_namespaceScope.getClockName(clock), true));
    for (const Clock* reset : m_resets)
        lines.push_back(formatPort(formatting(), m_namespaceScope.getResetName(reset), true));
    for (auto& [id, line] : dataPorts)
        lines.push_back(std::move(line));
    return lines;
}

// VHDL has no empty port clause, so an entity without ports leaves it out altogether.
void Entity::writePortBlock(std::ostream& stream, AttributeWriter& attributes) const {
    const std::vector<std::string> ports = writePorts();
    if (ports.empty())
        return;
    indent(stream, 1) << "PORT(\n";
    formatting().formatList(stream, 2, ports, ';');
    indent(stream, 1) << ");\n";

    // VHDL wants the attributes of a port in the entity that declares it. Registers that drive an
    // output port directly therefore get theirs here, not among the declarations of the
    // architecture.
    for (const NodePort output : m_outputs)
        if (output.node->is<Node_Register>())
            attributes.writeFor(output, m_namespaceScope.getNodePortName(output).name, false);
}

} // namespace tsvl::vhdl
