/*
 * Works out, for one region of the VHDL, which values cross its border and which it declares
 * itself. The decision rests on the node-to-grouping records in the tree, so all nodes must be
 * placed before signals are sorted. The resulting sets must stay disjoint; naming and the writing
 * of declarations then run over them.
 */
#include "tsvl/export/vhdl/BaseGrouping.h"

#include "tsvl/export/vhdl/AST.h"
#include "tsvl/export/vhdl/AttributeWriter.h"
#include "tsvl/export/vhdl/Entity.h"
#include "tsvl/export/vhdl/Literals.h"
#include "tsvl/export/vhdl/RegisterConfig.h"
#include "tsvl/hlim/coreNodes/Node_Constant.h"
#include "tsvl/hlim/coreNodes/Node_Pin.h"
#include "tsvl/utils/Exceptions.h"

namespace tsvl::vhdl {

using hlim::NodePort;

// The scope is passed apart from the parent because the parent may be null, while a scope to nest
// in is required.
BaseGrouping::BaseGrouping(AST& ast, BaseGrouping* parent, NamespaceScope& parentScope)
    : m_ast(ast), m_namespaceScope(ast.getCodeFormatting(), &parentScope), m_parent(parent) {}

// Looks at this grouping alone; one with groupings below it has to override this to search them.
// The path is left untouched when nothing is found.
bool BaseGrouping::findLocalDeclaration(NodePort driver, std::vector<const BaseGrouping*>& reversePath) const {
    if (m_localSignals.contains(driver)) {
        reversePath.push_back(this);
        return true;
    }
    TSVL_CHECK(!m_ioPins.contains(hlim::nodeCast<hlim::Node_Pin>(driver.node)),
               "Requesting base group of an IO-pin which is always top entity!");
    return false;
}

bool BaseGrouping::hasName(NodePort port) const {
    return m_inputs.contains(port) || m_outputs.contains(port) || m_localSignals.contains(port) ||
           m_constants.contains(port);
}

bool BaseGrouping::isChildOf(const BaseGrouping* ancestor) const {
    return m_parent && (m_parent == ancestor || m_parent->isChildOf(ancestor));
}

const Entity* BaseGrouping::getEnclosingEntity() const {
    // Starts at the parent, so an entity does not find itself.
    for (const BaseGrouping* grouping = m_parent; grouping; grouping = grouping->m_parent)
        if (const auto* entity = dynamic_cast<const Entity*>(grouping))
            return entity;
    return nullptr;
}

// For a process P inside a block B, a node of P is internal to B, but a node of B is external to
// P. A node without a grouping counts as external everywhere.
bool BaseGrouping::isProducedExternally(const hlim::BaseNode* node) const {
    const BaseGrouping* holder = m_ast.getGrouping(node);
    return holder != this && !(holder && holder->isChildOf(this));
}

// Several flags can be set at once: a value of block B read in B, in its process P and in a
// sibling block sets all three. Consumers without a grouping count as outside.
BaseGrouping::ConsumerLocations BaseGrouping::locateConsumers(NodePort output) const {
    ConsumerLocations locations;
    for (const NodePort consumer : output.node->getDirectlyDriven(output.port)) {
        if (!m_ast.getLiveLogic().isRead(consumer))
            continue;
        if (m_ast.getGrouping(consumer.node) == this)
            locations.here = true;
        else if (isProducedExternally(consumer.node))
            locations.outside = true;
        else
            locations.below = true;
    }
    return locations;
}

const CodeFormatting& BaseGrouping::formatting() const {
    return m_ast.getCodeFormatting();
}

void BaseGrouping::addInputIfExternal(NodePort driver) {
    // An unconnected input has a null node and adds nothing; a driver read several times enters
    // the set once.
    if (driver.node && isProducedExternally(driver.node))
        m_inputs.insert(driver);
}

void BaseGrouping::addOutputOrLocalSignal(NodePort output) {
    (isConsumedExternally(output) ? m_outputs : m_localSignals).insert(output);
}

void BaseGrouping::verifySignalUnique() const {
    // Each later loop leaves out the pairs already compared, so the six pairs of the four sets are
    // each checked once.
    for (const NodePort s : m_inputs)
        TSVL_CHECK(!m_outputs.contains(s) && !m_localSignals.contains(s) && !m_constants.contains(s));
    for (const NodePort s : m_outputs)
        TSVL_CHECK(!m_localSignals.contains(s) && !m_constants.contains(s));
    for (const NodePort s : m_localSignals)
        TSVL_CHECK(!m_constants.contains(s));
}

void BaseGrouping::allocateSignalNames(const Ports& ports, CodeFormatting::SignalType signalType) {
    // The wish comes from the tree, so every grouping that touches a value asks for the same name;
    // each scope may still settle on its own.
    for (const NodePort port : ports)
        m_namespaceScope.allocateSignalName(port, m_ast.getDesiredSignalName(port), chooseDataTypeFromOutput(port),
                                            signalType);
}

void BaseGrouping::writeLocalDeclarations(std::ostream& stream, bool asVariables, int indentation,
                                          AttributeWriter& attributes) const {
    for (const NodePort port : m_constants) {
        const VHDLSignalDeclaration& declaration = m_namespaceScope.getNodePortName(port);
        formatting().formatDeclaration(indent(stream, indentation + 1) << "CONSTANT ", declaration);
        // The cast is dereferenced unchecked, so the set of constants may hold nothing but outputs
        // of constant nodes.
        stream << " := " << formatConstant(*hlim::nodeCast<hlim::Node_Constant>(port.node), declaration.dataType)
               << "; \n";
    }
    for (const NodePort port : m_localSignals) {
        const VHDLSignalDeclaration& declaration = m_namespaceScope.getNodePortName(port);
        indent(stream, indentation + 1) << (asVariables ? "VARIABLE " : "SIGNAL ");
        formatting().formatDeclaration(stream, declaration);
        stream << formatInitialValue(port, declaration.dataType) << "; \n";
    }
    // A second loop, because VHDL wants an object declared before an attribute is specified for
    // it. Constants get no attributes.
    for (const NodePort port : m_localSignals)
        attributes.writeFor(port, m_namespaceScope.getNodePortName(port).name, asVariables);
}

std::string findDesiredSignalName(NodePort nodePort) {
    TSVL_CHECK(nodePort.node != nullptr);
    const hlim::BaseNode& node = *nodePort.node;
    // An inferred name counts here only on a signal node. An adder with the inferred name
    // "a_plus_b" that drives a signal node "sum" is passed over, and the loop below yields "sum".
    if (!node.getName().empty() && (!node.isNameInferred() || node.is<hlim::Node_Signal>()))
        return node.getName();
    // The first named signal node wins, in the order of the consumers, whether or not the VHDL
    // reads it.
    for (const NodePort consumer : node.getDirectlyDriven(nodePort.port))
        if (consumer.node->is<hlim::Node_Signal>() && !consumer.node->getName().empty())
            return consumer.node->getName();
    return orUnnamed(node.attemptInferOutputName(nodePort.port));
}

VHDLDataType chooseDataTypeFromOutput(NodePort nodePort) {
    const bool isBit = hlim::getOutputConnectionType(nodePort).interpretation == hlim::ConnectionType::BOOL;
    return isBit ? VHDLDataType::STD_LOGIC : VHDLDataType::UNSIGNED;
}

} // namespace tsvl::vhdl
