/*
 * Gathers the concurrent statements of an architecture or block, works out which signals they
 * exchange, and writes them. Building comes first: collectInstances and routeNodesToProcesses turn
 * the live nodes of a group into primitives, entities and processes, and m_statements notes them
 * in the order of their making. extractSignals then works from the inside out, each child before
 * its parent, while allocateNames goes from the outside in. Processes and blocks are owned here
 * and entities are merely pointed to; m_statements refers to all three by plain pointers, so none
 * may be removed while it is in use.
 */
#include "tsvl/export/vhdl/BasicBlock.h"

#include "tsvl/export/vhdl/AST.h"
#include "tsvl/export/vhdl/Block.h"
#include "tsvl/export/vhdl/CombinatoryProcess.h"
#include "tsvl/export/vhdl/GenericMemoryEntity.h"
#include "tsvl/export/vhdl/PrimitiveInstantiation.h"
#include "tsvl/export/vhdl/RegisterProcess.h"
#include "tsvl/hlim/coreNodes/Node_Pin.h"
#include "tsvl/hlim/coreNodes/Node_Register.h"
#include "tsvl/hlim/supportNodes/Node_External.h"
#include "tsvl/utils/Exceptions.h"

#include <algorithm>

namespace tsvl::vhdl {
namespace {

using namespace hlim;

/// `group` and, if asked, the areas nested in it: each before those inside it, the last child first.
std::vector<const NodeGroup*> withAreas(const NodeGroup* group, bool includeAreas) {
    std::vector<const NodeGroup*> groups;
    // A stack in place of recursion. If A holds the areas B and C, and B holds D, the result is A,
    // C, B, D. The starting group is included whatever its type.
    std::vector<const NodeGroup*> pending{group};
    while (!pending.empty()) {
        groups.push_back(pending.back());
        pending.pop_back();
        for (const auto& child : groups.back()->getChildren())
            if (includeAreas && child->getGroupType() == NodeGroup::AREA)
                pending.push_back(child.get());
    }
    return groups;
}

} // namespace

BasicBlock::BasicBlock(AST& ast, BasicBlock* parent, NamespaceScope& parentScope)
    : BaseGrouping(ast, parent, parentScope) {}

BasicBlock::~BasicBlock() = default;

void BasicBlock::extractSignals() {
    for (BaseGrouping* child : children()) {
        // The child must know its own ports before they can be imported, so the two calls cannot
        // be swapped.
        child->extractSignals();
        importChildSignals(*child);
    }
    for (const Node_External* node : m_externalNodes)
        extractPrimitiveSignals(node);
    verifySignalUnique();
}

void BasicBlock::allocateNames() {
    allocateSignalNames(m_localSignals, CodeFormatting::SIG_LOCAL_SIGNAL);
    for (BaseGrouping* child : children())
        child->allocateNames();
}

bool BasicBlock::findLocalDeclaration(NodePort driver, std::vector<const BaseGrouping*>& reversePath) const {
    if (BaseGrouping::findLocalDeclaration(driver, reversePath))
        return true;
    // A driver from outside has to be turned away here: the climb below ends only at this grouping
    // or a direct child of it, and would otherwise run past the root.
    if (isProducedExternally(driver.node))
        return false;

    // Only the child that produces the value can declare it.
    const BaseGrouping* child = m_ast.getGrouping(driver.node);
    while (child != this && child->getParent() != this)
        child = child->getParent();
    // Reaching this grouping itself means that no child produces the value, as with a primitive
    // instantiated here, and the lookup above has already failed for it.
    if (child == this || !child->findLocalDeclaration(driver, reversePath))
        return false;
    // Added after the child's call, so inner groupings stand before outer ones in the path.
    reversePath.push_back(this);
    return true;
}

std::vector<const Entity*> BasicBlock::getSubEntities() const {
    // One level of blocks is enough, because a block merges its nested areas and has no blocks of
    // its own.
    std::vector<const Entity*> entities(m_entities.begin(), m_entities.end());
    for (const auto& block : m_blocks)
        entities.insert(entities.end(), block->m_entities.begin(), block->m_entities.end());
    return entities;
}

// Does not descend into sub-entities; their libraries have to be collected by a call on each of
// them.
void BasicBlock::collectLibraries(std::set<std::string>& libraries) const {
    for (const Node_External* node : m_externalNodes)
        if (!node->getLibraryName().empty())
            libraries.insert(node->getLibraryName());
    for (const auto& block : m_blocks)
        block->collectLibraries(libraries);
}

void BasicBlock::collectInstances(const NodeGroup* nodeGroup, bool flattenAreas) {
    for (const NodeGroup* group : withAreas(nodeGroup, flattenAreas)) {
        for (const BaseNode* node : group->getNodes())
            if (node->is<Node_External>() && m_ast.getLiveLogic().contains(node))
                addExternalNodeInstance(nodeCast<Node_External>(node));

        for (const auto& child : group->getChildren()) {
            // Areas get no entity: with `flattenAreas` the outer loop visits them anyway, and
            // without it they are left to the caller. An empty group would give an entity without
            // content.
            if (child->getGroupType() == NodeGroup::AREA || m_ast.isEmpty(child.get(), true))
                continue;
            if (child->getGroupType() == NodeGroup::SFU)
                addSFUInstance(child.get());
            else
                addEntityInstance(m_ast.createEntity(child->getName(), this), child.get());
        }
    }
}

void BasicBlock::routeNodesToProcesses(const std::string& desiredName, const NodeGroup* nodeGroup, bool recursive) {
    std::vector<const BaseNode*> combinatoryNodes;
    // Registers with equal configurations share a key and so end up in one process. Three
    // registers of which two agree give two processes.
    std::map<RegisterConfig, std::vector<const BaseNode*>> registers;
    for (const NodeGroup* group : withAreas(nodeGroup, recursive))
        for (const BaseNode* node : group->getNodes()) {
            // Primitives are skipped because collectInstances has made them statements of their
            // own, and dead nodes because nothing needs their value.
            if (!m_ast.getLiveLogic().contains(node) || node->is<Node_External>())
                continue;
            if (const auto* reg = nodeCast<Node_Register>(node))
                registers[RegisterConfig::of(*reg)].push_back(reg);
            else
                combinatoryNodes.push_back(node);
        }

    if (!combinatoryNodes.empty())
        addProcess(std::make_unique<CombinatoryProcess>(*this, desiredName), std::move(combinatoryNodes));
    for (auto& [config, nodes] : registers)
        addProcess(std::make_unique<RegisterProcess>(*this, desiredName, config), std::move(nodes));
}

bool BasicBlock::holdsInstances(const NodeGroup* area) const {
    const auto isPrimitive = [&](const BaseNode* node) {
        return node->is<Node_External>() && m_ast.getLiveLogic().contains(node);
    };
    const auto isOrHoldsInstance = [&](const std::unique_ptr<NodeGroup>& child) {
        // A child that is not an area counts at once, while a nested area is searched in turn.
        return child->getGroupType() != NodeGroup::AREA || holdsInstances(child.get());
    };
    return std::ranges::any_of(area->getNodes(), isPrimitive) ||
           std::ranges::any_of(area->getChildren(), isOrHoldsInstance);
}

void BasicBlock::addBlock(const NodeGroup* area) {
    // The block lives on the heap, so the pointer noted in m_statements stays valid when m_blocks
    // grows.
    Block& block = *m_blocks.emplace_back(std::make_unique<Block>(*this, area->getName()));
    block.buildFrom(area);
    m_statements.emplace_back(&block);
}

void BasicBlock::sortStatements() {
    // The partition is stable, so both parts keep their order: entity E1, entity E2, block,
    // process becomes E1, block, process, E2. front() is reached only for an entity statement,
    // when m_entities cannot be empty.
    std::stable_partition(m_statements.begin(), m_statements.end(), [&](const ConcurrentStatement& statement) {
        const auto* entity = std::get_if<const Entity*>(&statement);
        return !entity || *entity == m_entities.front();
    });
}

void BasicBlock::writeStatements(std::ostream& stream, int indentation) const {
    for (const ConcurrentStatement& statement : m_statements) {
        // A block is not given the indentation, since Block::writeVHDL sets itself at a fixed
        // depth of 1.
        if (const auto* entity = std::get_if<const Entity*>(&statement))
            (*entity)->writeInstantiation(stream, indentation);
        else if (const auto* primitive = std::get_if<PrimitiveInstance>(&statement))
            writePrimitiveInstantiation(stream, indentation, *this, *primitive->node, primitive->label);
        else if (const auto* block = std::get_if<const Block*>(&statement))
            (*block)->writeVHDL(stream);
        else
            std::get<const Process*>(statement)->writeVHDL(stream, indentation);
    }
}

void BasicBlock::addExternalNodeInstance(const Node_External* node) {
    m_externalNodes.push_back(node);
    // findLocalDeclaration starts its climb from the grouping that the AST holds for a node, so a
    // primitive must be assigned to one like any other node.
    m_ast.assignNodeToGrouping(node, this);
    m_statements.emplace_back(PrimitiveInstance{node, m_namespaceScope.allocateInstanceName(node->getName())});
}

void BasicBlock::addEntityInstance(Entity& entity, const NodeGroup* nodeGroup) {
    // The first entity entered here is the one that sortStatements leaves among the other
    // statements.
    m_entities.push_back(&entity);
    entity.setInstanceName(m_namespaceScope.allocateInstanceName(orUnnamed(nodeGroup->getInstanceName())));
    entity.buildFrom(nodeGroup);
    m_statements.emplace_back(&entity);
}

void BasicBlock::addSFUInstance(const NodeGroup* nodeGroup) {
    // Memories are the one kind of SFU group that can be exported; they are then instantiated like
    // any other entity.
    TSVL_CHECK(MemoryGroup::of(nodeGroup) != nullptr, "Unhandled SFU node group");
    addEntityInstance(m_ast.createEntity<GenericMemoryEntity>(nodeGroup->getName(), this), nodeGroup);
}

void BasicBlock::addProcess(std::unique_ptr<Process> process, std::vector<const BaseNode*> nodes) {
    process->buildFrom(std::move(nodes));
    // The plain pointer has to be taken before the move below, which leaves `process` null.
    m_statements.emplace_back(process.get());
    m_processes.push_back(std::move(process));
}

std::vector<BaseGrouping*> BasicBlock::children() const {
    std::vector<BaseGrouping*> groupings;
    for (const auto& process : m_processes)
        groupings.push_back(process.get());
    groupings.insert(groupings.end(), m_entities.begin(), m_entities.end());
    for (const auto& block : m_blocks)
        groupings.push_back(block.get());
    return groupings;
}

void BasicBlock::importChildSignals(const BaseGrouping& child) {
    // An input that a sibling produces is not an input of this grouping, so only those from
    // outside are taken over.
    for (const NodePort input : child.getInputs())
        addInputIfExternal(input);
    for (const NodePort output : child.getOutputs())
        addOutputOrLocalSignal(output);
    for (const Clock* clock : child.getInputClocks())
        m_clocks.insert(clock);
    for (const Clock* reset : child.getInputResets())
        m_resets.insert(reset);
    for (const Node_Pin* pin : child.getIoPins())
        m_ioPins.insert(pin);
}

void BasicBlock::extractPrimitiveSignals(const Node_External* node) {
    for (const NodePort operand : getOperands(node))
        addInputIfExternal(operand);
    // An output that drives nothing gets no signal.
    for (size_t output = 0; output < node->getNumOutputPorts(); ++output)
        if (!node->getDirectlyDriven(output).empty())
            addOutputOrLocalSignal(outputOf(node, output));
    for (const PrimitiveClockPort& port : getClockPorts(*node)) {
        // The source of the pin is entered rather than the port's own clock, so clocks that share
        // a source share one entry.
        if (port.isReset)
            m_resets.insert(port.clock->getResetPinSource());
        else
            m_clocks.insert(port.clock->getClockPinSource());
    }
}

} // namespace tsvl::vhdl
