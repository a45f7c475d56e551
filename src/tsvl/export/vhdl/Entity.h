#pragma once

#include "tsvl/export/vhdl/BasicBlock.h"

namespace tsvl::vhdl {

/// An entity and its architecture "impl", made for one node group and instantiated once. The ports of the top entity
/// are the design's clocks, resets and pins.
class Entity : public BasicBlock {
public:
    Entity(AST& ast, const std::string& desiredName, BasicBlock* parent);

    virtual void buildFrom(const hlim::NodeGroup* nodeGroup);
    void setInstanceName(std::string label) { m_instanceName = std::move(label); }

    [[nodiscard]] std::string getInstanceName() const override { return m_instanceName; }
    void allocateNames() override;

    /// The whole design unit, from the file header to the end of the architecture.
    void writeVHDL(std::ostream& stream) const;
    /// The statement that instantiates the entity in its parent.
    void writeInstantiation(std::ostream& stream, int indentation) const;

protected:
    /// What the architecture declares.
    virtual void writeDeclarations(std::ostream& stream, AttributeWriter& attributes) const;

private:
    void writeLibraries(std::ostream& stream) const;
    /// The lines of the port clause: clocks, resets, then all else in the order of the nodes' ids.
    [[nodiscard]] std::vector<std::string> writePorts() const;
    void writePortBlock(std::ostream& stream, AttributeWriter& attributes) const;

    std::string m_instanceName;
};

} // namespace tsvl::vhdl
