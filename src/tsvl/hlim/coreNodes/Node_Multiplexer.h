#pragma once

#include "tsvl/hlim/Node.h"

namespace tsvl::hlim {

/// Passes on the data input that the selector numbers. A selector beyond the inputs gives an undefined result; an
/// undefined one leaves the bits defined in which all data inputs agree.
class Node_Multiplexer : public Node<Node_Multiplexer> {
public:
    static constexpr size_t SELECTOR_PORT = 0;
    [[nodiscard]] static constexpr size_t dataPort(size_t dataIndex) { return dataIndex + 1; }

    explicit Node_Multiplexer(size_t numDataInputs) : Node(numDataInputs + 1, 1) {}

    [[nodiscard]] size_t getNumDataInputs() const { return getNumInputPorts() - 1; }

    void connectSelector(NodePort driver) { NodeIO::connectInput(SELECTOR_PORT, driver); }
    /// Takes the index among the data inputs, unlike the inherited operations, and gives the output the driver's type.
    void connectInput(size_t dataIndex, NodePort driver);

    /// The conditional scope whose condition is the selector, or 0. Clones start with 0.
    [[nodiscard]] uint64_t getConditionId() const { return m_conditionId; }
    void setConditionId(uint64_t id) { m_conditionId = id; }

    [[nodiscard]] std::string getTypeName() const override;
    void assertValidity() const override;
    [[nodiscard]] std::string getInputName(size_t inputPort) const override;
    [[nodiscard]] std::string getOutputName(size_t) const override { return "out"; }
    [[nodiscard]] std::unique_ptr<BaseNode> cloneUnconnected() const override;

    void simulateEvaluate(sim::SimulatorCallbacks& callbacks, sim::BitVectorState& state, const size_t* internalOffsets,
                          const size_t* inputOffsets, const size_t* outputOffsets) const override;

    [[nodiscard]] std::string attemptInferOutputName(size_t outputPort) const override;
    void estimateSignalDelay(SignalDelay& sigDelay) override;
    [[nodiscard]] CriticalInput estimateSignalDelayCriticalInput(SignalDelay& sigDelay, size_t outputPort,
                                                                 size_t outputBit) const override;

private:
    uint64_t m_conditionId = 0;
};

} // namespace tsvl::hlim
