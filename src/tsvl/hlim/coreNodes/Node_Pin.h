#pragma once

#include "tsvl/hlim/Node.h"

namespace tsvl::hlim {

/// A port of the design. An input pin has only an output, which carries the value last set from outside; an output
/// pin has only an input.
class Node_Pin : public Node<Node_Pin> {
public:
    explicit Node_Pin(bool isInputPin) : Node(isInputPin ? 0 : 1, isInputPin ? 1 : 0), m_isInputPin(isInputPin) {}

    /// For output pins, which take the driver's type.
    void connect(NodePort driver);
    /// For input pins.
    void setBool() { setInputType({ConnectionType::BOOL, 1}); }
    void setWidth(size_t width) { setInputType({ConnectionType::BITVEC, width}); }

    [[nodiscard]] bool isInputPin() const { return m_isInputPin; }
    [[nodiscard]] bool isOutputPin() const { return !m_isInputPin; }
    /// An empty vector until the pin is sized or connected.
    [[nodiscard]] const ConnectionType& getConnectionType() const { return m_connectionType; }

    /// Names the two lines after the name that the pin has now.
    void setDifferential(const std::string& positiveSuffix, const std::string& negativeSuffix);
    [[nodiscard]] bool isDifferential() const { return m_differential; }
    [[nodiscard]] const std::string& getDifferentialPosName() const { return m_differentialPosName; }
    [[nodiscard]] const std::string& getDifferentialNegName() const { return m_differentialNegName; }

    /// Stores the value that an input pin drives from the next evaluation on.
    void setState(sim::BitVectorState& state, const size_t* internalOffsets, const sim::BitVectorState& newState) const;

    [[nodiscard]] std::string getTypeName() const override { return m_differential ? "ioPin_differential" : "ioPin"; }
    [[nodiscard]] std::string getInputName(size_t) const override { return "in"; }
    [[nodiscard]] std::string getOutputName(size_t) const override { return "out"; }
    [[nodiscard]] std::unique_ptr<BaseNode> cloneUnconnected() const override;

    [[nodiscard]] std::vector<size_t> getInternalStateSizes() const override;
    void simulateEvaluate(sim::SimulatorCallbacks& callbacks, sim::BitVectorState& state, const size_t* internalOffsets,
                          const size_t* inputOffsets, const size_t* outputOffsets) const override;

    [[nodiscard]] bool hasSideEffects() const override { return true; }
    [[nodiscard]] std::string attemptInferOutputName(size_t) const override { return getName(); }

    void estimateSignalDelay(SignalDelay& sigDelay) override;
    [[nodiscard]] CriticalInput estimateSignalDelayCriticalInput(SignalDelay&, size_t, size_t) const override {
        return {};
    }

private:
    void setInputType(ConnectionType type);

    bool m_isInputPin;
    ConnectionType m_connectionType{ConnectionType::BITVEC, 0};
    bool m_differential = false;
    std::string m_differentialPosName;
    std::string m_differentialNegName;
};

} // namespace tsvl::hlim
