#pragma once

#include "tsvl/hlim/Node.h"

namespace tsvl::hlim {

/// A placeholder for a signal with a default value. Post-processing replaces it by the default if the signal depends
/// combinationally on this node, and by the signal otherwise. It cannot be simulated.
class Node_Default : public Node<Node_Default> {
public:
    enum Input : size_t { SIGNAL, DEFAULT_VALUE };

    Node_Default() : Node(2, 1) {}

    /// Both inputs and the output have one type.
    void connectInput(NodePort driver) { connect(SIGNAL, driver); }
    void connectDefault(NodePort driver) { connect(DEFAULT_VALUE, driver); }
    void disconnectInput() { NodeIO::disconnectInput(SIGNAL); }
    void setConnectionType(ConnectionType type) { setOutputConnectionType(0, type); }

    [[nodiscard]] std::string getTypeName() const override { return "default"; }
    [[nodiscard]] std::string getInputName(size_t inputPort) const override;
    [[nodiscard]] std::string getOutputName(size_t) const override { return "out"; }
    [[nodiscard]] std::unique_ptr<BaseNode> cloneUnconnected() const override { return makeClone(); }

    void simulateEvaluate(sim::SimulatorCallbacks& callbacks, sim::BitVectorState& state, const size_t* internalOffsets,
                          const size_t* inputOffsets, const size_t* outputOffsets) const override;

    void estimateSignalDelay(SignalDelay& sigDelay) override;
    [[nodiscard]] CriticalInput estimateSignalDelayCriticalInput(SignalDelay&, size_t, size_t) const override {
        return {};
    }

private:
    void connect(Input input, NodePort driver);
};

} // namespace tsvl::hlim
