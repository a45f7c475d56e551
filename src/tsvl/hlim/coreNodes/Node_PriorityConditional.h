#pragma once

#include "tsvl/hlim/Node.h"

namespace tsvl::hlim {

/// An if / else-if chain: the value of the first choice whose condition holds, else the default. An undefined condition
/// that is reached makes the whole result undefined.
class Node_PriorityConditional : public Node<Node_PriorityConditional> {
public:
    static constexpr size_t DEFAULT_PORT = 0;
    [[nodiscard]] static constexpr size_t conditionPort(size_t choice) { return 2 * choice + 1; }
    [[nodiscard]] static constexpr size_t valuePort(size_t choice) { return 2 * choice + 2; }

    Node_PriorityConditional() : Node(1, 1) {}

    [[nodiscard]] size_t getNumChoices() const { return (getNumInputPorts() - 1) / 2; }

    /// The output takes the type of the value that was connected last.
    void connectDefault(NodePort value);
    void disconnectDefault() { NodeIO::disconnectInput(DEFAULT_PORT); }

    /// Appends a choice, which has the lowest priority so far.
    void addInput(NodePort condition, NodePort value);
    void connectInput(size_t choice, NodePort condition, NodePort value);
    /// Takes the index of a choice, not of a port. The choice keeps its place.
    void disconnectInput(size_t choice);

    [[nodiscard]] std::string getTypeName() const override;
    void assertValidity() const override;
    [[nodiscard]] std::string getInputName(size_t inputPort) const override;
    [[nodiscard]] std::string getOutputName(size_t) const override { return "out"; }
    [[nodiscard]] std::unique_ptr<BaseNode> cloneUnconnected() const override;

    void simulateEvaluate(sim::SimulatorCallbacks& callbacks, sim::BitVectorState& state, const size_t* internalOffsets,
                          const size_t* inputOffsets, const size_t* outputOffsets) const override;

private:
    void connectValue(size_t inputPort, NodePort value);
};

} // namespace tsvl::hlim
