#pragma once

#include "tsvl/hlim/Subnet.h"

#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tsvl::vhdl {

/// The part of an export subnet that becomes VHDL statements, and what the export asks about its chains of signal
/// nodes. It leaves out what only leads to a reset value, since those are written as literals.
class LiveLogic {
public:
    LiveLogic() = default;
    /// A loop of signal nodes is listed on the standard output and raises a design error.
    explicit LiveLogic(const hlim::ConstSubnet& exportSubnet);

    [[nodiscard]] bool contains(const hlim::BaseNode* node) const { return m_nodes.contains(node); }
    /// Whether the VHDL reads the driver of this input.
    [[nodiscard]] bool isRead(hlim::NodePort input) const;

    /// The output behind `output` and any signal nodes before it; the empty port when they end undriven.
    [[nodiscard]] hlim::NodePort getSource(hlim::NodePort output) const;
    /// The attribute nodes that `output` reaches directly or through signal nodes.
    [[nodiscard]] std::span<const hlim::Node_Attributes* const> getAttributeNodes(hlim::NodePort output) const;

private:
    void resolveSignalChain(const hlim::BaseNode* signal);
    void recordAttributeNode(const hlim::Node_Attributes* node);
    void collectLiveNodes(const hlim::ConstSubnet& exportSubnet);

    std::unordered_set<const hlim::BaseNode*> m_nodes;
    std::unordered_map<const hlim::BaseNode*, hlim::NodePort> m_signalSources;
    std::unordered_map<hlim::NodePort, std::vector<const hlim::Node_Attributes*>> m_attributeNodes;
};

/// The connected drivers of those inputs of `node` whose values its VHDL reads, in the order of the inputs.
[[nodiscard]] std::vector<hlim::NodePort> getOperands(const hlim::BaseNode* node);

/// Output `port` of `node`. Ports name mutable nodes, but the export never changes one.
[[nodiscard]] inline hlim::NodePort outputOf(const hlim::BaseNode* node, size_t port = 0) {
    return {const_cast<hlim::BaseNode*>(node), port};
}

} // namespace tsvl::vhdl
