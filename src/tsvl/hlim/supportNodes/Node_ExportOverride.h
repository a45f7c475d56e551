#pragma once

#include "tsvl/hlim/Node.h"

namespace tsvl::hlim {

/// A signal that is one thing in simulation and another in the exported design, such as generic logic and the vendor
/// primitive that replaces it. Whoever walks the graph picks the side; the node itself does nothing.
class Node_ExportOverride : public Node<Node_ExportOverride> {
public:
    enum Input : size_t { SIM_INPUT, EXPORT_INPUT };

    Node_ExportOverride() : Node(2, 1) {}

    /// Both inputs and the output have one type.
    void connectInput(NodePort driver) { connect(SIM_INPUT, driver); }
    void connectOverride(NodePort driver) { connect(EXPORT_INPUT, driver); }
    void disconnectInput() { NodeIO::disconnectInput(SIM_INPUT); }
    void setConnectionType(ConnectionType type) { setOutputConnectionType(0, type); }

    [[nodiscard]] std::string getTypeName() const override { return "export_override"; }
    [[nodiscard]] std::string getInputName(size_t inputPort) const override;
    [[nodiscard]] std::string getOutputName(size_t) const override { return "out"; }
    [[nodiscard]] std::unique_ptr<BaseNode> cloneUnconnected() const override { return makeClone(); }

    [[nodiscard]] std::string attemptInferOutputName(size_t outputPort) const override;

private:
    void connect(Input input, NodePort driver);
};

} // namespace tsvl::hlim
