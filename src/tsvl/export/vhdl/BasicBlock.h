#pragma once

#include "tsvl/export/vhdl/BaseGrouping.h"

#include <memory>
#include <variant>

namespace tsvl::vhdl {

class Block;
class Process;

/// A list of concurrent statements with their declarations: an architecture or a block statement.
class BasicBlock : public BaseGrouping {
public:
    BasicBlock(AST& ast, BasicBlock* parent, NamespaceScope& parentScope);
    ~BasicBlock() override;

    void extractSignals() override;
    void allocateNames() override;
    bool findLocalDeclaration(hlim::NodePort driver, std::vector<const BaseGrouping*>& reversePath) const override;

    /// The entities instantiated here and in the blocks inside.
    [[nodiscard]] std::vector<const Entity*> getSubEntities() const;
    /// Adds the libraries of the primitives instantiated here and in the blocks inside.
    void collectLibraries(std::set<std::string>& libraries) const;

protected:
    /// Instantiates the primitives, sub-entities and memories of `nodeGroup` and, if asked, of the areas in it.
    void collectInstances(const hlim::NodeGroup* nodeGroup, bool flattenAreas);
    /// Puts the group's other nodes into one combinatory process and one process for each kind of register.
    void routeNodesToProcesses(const std::string& desiredName, const hlim::NodeGroup* nodeGroup, bool recursive);
    /// Whether the area, or one nested in it, holds anything that is instantiated.
    [[nodiscard]] bool holdsInstances(const hlim::NodeGroup* area) const;
    void addBlock(const hlim::NodeGroup* area);
    /// Moves the instantiations of all sub-entities but the first behind the other statements.
    void sortStatements();

    virtual void writeStatements(std::ostream& stream, int indentation) const;

private:
    struct PrimitiveInstance {
        const hlim::Node_External* node;
        std::string label;
    };
    using ConcurrentStatement = std::variant<const Entity*, PrimitiveInstance, const Block*, const Process*>;

    void addExternalNodeInstance(const hlim::Node_External* node);
    void addEntityInstance(Entity& entity, const hlim::NodeGroup* nodeGroup);
    void addSFUInstance(const hlim::NodeGroup* nodeGroup);
    void addProcess(std::unique_ptr<Process> process, std::vector<const hlim::BaseNode*> nodes);

    /// The processes, then the sub-entities, then the blocks.
    [[nodiscard]] std::vector<BaseGrouping*> children() const;
    void importChildSignals(const BaseGrouping& child);
    void extractPrimitiveSignals(const hlim::Node_External* node);

    std::vector<std::unique_ptr<Process>> m_processes;
    std::vector<Entity*> m_entities;
    std::vector<std::unique_ptr<Block>> m_blocks; ///< Only an entity has any.
    std::vector<const hlim::Node_External*> m_externalNodes;
    std::vector<ConcurrentStatement> m_statements;
};

} // namespace tsvl::vhdl
