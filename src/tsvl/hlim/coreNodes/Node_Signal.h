#pragma once

#include "tsvl/hlim/Node.h"

namespace tsvl::hlim {

class SignalGroup;

/// A named wire. It has no simulation behaviour: the simulator gives its output the bits of its driver.
class Node_Signal : public Node<Node_Signal> {
public:
    Node_Signal() : Node(1, 1) {}
    ~Node_Signal() override { moveToSignalGroup(nullptr); }

    /// The output takes the driver's type, which must not change it once there are consumers.
    void connectInput(NodePort driver);
    void disconnectInput() { NodeIO::disconnectInput(0); }
    void setConnectionType(ConnectionType type) { setOutputConnectionType(0, type); }

    [[nodiscard]] SignalGroup* getSignalGroup() const { return m_signalGroup; }
    /// Null leaves the node in no group. The old group's last member takes the freed place.
    void moveToSignalGroup(SignalGroup* group);

    [[nodiscard]] std::string getTypeName() const override { return "Signal"; }
    [[nodiscard]] std::string getInputName(size_t) const override { return "in"; }
    [[nodiscard]] std::string getOutputName(size_t) const override { return "out"; }
    [[nodiscard]] std::unique_ptr<BaseNode> cloneUnconnected() const override { return makeClone(); }

    /// The node's own name with its trailing number counted up: "data", "data_2", "data_3".
    [[nodiscard]] std::string attemptInferOutputName(size_t outputPort) const override;

    void estimateSignalDelay(SignalDelay& sigDelay) override { forwardSignalDelay(sigDelay, 0, 0); }
    [[nodiscard]] CriticalInput estimateSignalDelayCriticalInput(SignalDelay&, size_t, size_t bit) const override {
        return {0, bit};
    }

private:
    SignalGroup* m_signalGroup = nullptr;
};

} // namespace tsvl::hlim
