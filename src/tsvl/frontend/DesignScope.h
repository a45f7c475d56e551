#pragma once

#include "tsvl/config/PropertyTree.h"
#include "tsvl/frontend/ConstructionTimeSimulationContext.h"
#include "tsvl/frontend/GroupScope.h"
#include "tsvl/frontend/ScopeStack.h"
#include "tsvl/frontend/tech/TechnologyCapabilities.h"
#include "tsvl/hlim/Circuit.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace tsvl {

class TargetTechnology;

/// The design under construction, at most one a thread. Every signal, pin and clock handle must end before it does.
class DesignScope : public ScopeStack<DesignScope> {
public:
    DesignScope();
    explicit DesignScope(std::unique_ptr<TargetTechnology> targetTech);
    ~DesignScope();

    [[nodiscard]] hlim::Circuit& getCircuit() { return m_circuit; }
    [[nodiscard]] const hlim::Circuit& getCircuit() const { return m_circuit; }
    [[nodiscard]] GroupScope& getRootScope() { return m_rootScope; }
    [[nodiscard]] TargetTechnology& getTargetTechnology() const { return *m_targetTech; }

    /// Only possible while the circuit has no node.
    void setTargetTechnology(std::unique_ptr<TargetTechnology> targetTech);

    /// Optimises the circuit and maps it to the target technology.
    void postprocess();

    /// Draws the current design, or one of its groups, into `fileStem`.dot and `fileStem`.svg.
    static void visualize(const std::string& fileStem, hlim::NodeGroup* nodeGroup = nullptr);

    /// By instance path, the properties of every group that has any; with `settingsOnly`, just the settings it read.
    [[nodiscard]] utils::PropertyTree instanceProperties(bool settingsOnly) const;

    /// A new node in the current node group, which takes the pending comment. The circuit owns it.
    template<class NodeType, class... Args>
    static NodeType* createNode(Args&&... args) {
        NodeType* node = requireCircuit().createNode<NodeType>(std::forward<Args>(args)...);
        adopt(*node);
        return node;
    }

    /// The circuit that new nodes and clocks go to; an internal error outside a design.
    [[nodiscard]] static hlim::Circuit& requireCircuit();

private:
    static void adopt(hlim::BaseNode& node);

    hlim::Circuit m_circuit;
    GroupScope m_rootScope;
    std::unique_ptr<TargetTechnology> m_targetTech;
    std::optional<TechnologyScope> m_technologyScope;
    sim::ConstructionTimeSimulationContext m_simContext;
};

} // namespace tsvl
