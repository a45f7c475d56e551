#pragma once

#include "tsvl/hlim/Node.h"
#include "tsvl/hlim/coreNodes/RewireOperation.h"

namespace tsvl::hlim {

/// Pure wiring: assembles its output from bit ranges of its inputs and from constant bits. The output is a BITVEC
/// unless changed, and always as wide as the recipe.
class Node_Rewire : public Node<Node_Rewire> {
public:
    explicit Node_Rewire(size_t numInputs) : Node(numInputs, 1) {}

    void connectInput(size_t inputPort, NodePort driver);

    /// Only the interpretation of `type` counts.
    void changeOutputType(ConnectionType type);
    void updateConnectionType();

    [[nodiscard]] const RewireOperation& getOp() const { return m_rewireOperation; }
    void setOp(RewireOperation operation);

    /// Each of these replaces the recipe. All but `setExtract` read the widths of the drivers: connect them first.
    void setExtract(size_t offset, size_t count);
    /// All inputs side by side, input 0 lowest.
    void setConcat();
    /// Input 0 with input 1 laid over it from bit `offset` on.
    void setReplaceRange(size_t offset);
    /// These two cut an input that is wider than `width`.
    void setPadTo(size_t width, OutputRange::Source padding);
    void setSignExtendTo(size_t width);

    /// Whether the output is input 0 unchanged, type included.
    [[nodiscard]] bool isNoOp() const;

    /// Drops empty ranges, and inputs other than the first whose driver has no bits. The last input fills each gap.
    void optimize();

    [[nodiscard]] std::string getTypeName() const override;
    void assertValidity() const override;
    [[nodiscard]] std::string getInputName(size_t inputPort) const override;
    [[nodiscard]] std::string getOutputName(size_t) const override { return "output"; }
    [[nodiscard]] std::unique_ptr<BaseNode> cloneUnconnected() const override;

    void simulateEvaluate(sim::SimulatorCallbacks& callbacks, sim::BitVectorState& state, const size_t* internalOffsets,
                          const size_t* inputOffsets, const size_t* outputOffsets) const override;

    [[nodiscard]] std::string attemptInferOutputName(size_t outputPort) const override;
    void estimateSignalDelay(SignalDelay& sigDelay) override;
    [[nodiscard]] CriticalInput estimateSignalDelayCriticalInput(SignalDelay& sigDelay, size_t outputPort,
                                                                 size_t outputBit) const override;

private:
    void dropEmptyInputs();

    ConnectionType m_desiredConnectionType{ConnectionType::BITVEC, 0};
    RewireOperation m_rewireOperation;
};

} // namespace tsvl::hlim
