#pragma once

#include "tsvl/hlim/Node.h"

namespace tsvl::hlim {

/// A vector of D flip-flops with an optional reset value and an optional clock enable.
class Node_Register : public Node<Node_Register> {
public:
    enum Input : size_t {
        DATA,
        RESET_VALUE, ///< Must be known at power-on. Without one the register holds its value during reset.
        ENABLE,      ///< Unconnected means always enabled.
        NUM_INPUTS
    };

    /// The blocks of simulation state.
    enum Internal : size_t { LATCHED_DATA, LATCHED_ENABLE, RESET_ASSERTED };

    enum Flag : uint64_t {
        ALLOW_RETIMING_FORWARD = 1,
        ALLOW_RETIMING_BACKWARD = 2,
        IS_BOUND_TO_MEMORY = 4 ///< Part of a memory's read latency.
    };

    /// What an active clock edge does to the output.
    enum class EdgeAction {
        HOLD,
        LOAD,       ///< Takes both planes of the latched data.
        INVALIDATE, ///< Clears the defined plane; the values stay.
        RESET       ///< Takes the reset value, as does the latched data; holds if there is none.
    };

    /// `heldInReset`: the reset is asserted, and its type is not NONE.
    [[nodiscard]] static constexpr EdgeAction edgeAction(bool heldInReset, bool enableValue, bool enableDefined) {
        if (heldInReset)
            return EdgeAction::RESET;
        if (!enableDefined)
            return EdgeAction::INVALIDATE;
        return enableValue ? EdgeAction::LOAD : EdgeAction::HOLD;
    }

    Node_Register();

    /// A driver of DATA or RESET_VALUE also gives the output its type.
    void connectInput(Input input, NodePort driver);
    void setClock(Clock* clock) { attachClock(clock, 0); }

    [[nodiscard]] bool hasResetValue() const { return getDriver(RESET_VALUE).node != nullptr; }
    [[nodiscard]] bool hasEnable() const { return getDriver(ENABLE).node != nullptr; }

    /// The value that power-on and reset load, or null when there is none. Only a constant may have undefined bits.
    /// Valid until `resetValues` is asked again.
    [[nodiscard]] const sim::BitVectorState* computeResetValue(ResetValueSource& resetValues) const;

    /// Any combination of `Flag` values.
    [[nodiscard]] uint64_t getFlags() const { return m_flags; }
    [[nodiscard]] bool hasFlag(Flag flag) const { return (m_flags & flag) != 0; }
    void setFlags(uint64_t flags) { m_flags = flags; }
    void addFlags(uint64_t flags) { m_flags |= flags; }
    void removeFlags(uint64_t flags) { m_flags &= ~flags; }

    /// The conditional scope whose condition drives ENABLE, or 0.
    [[nodiscard]] uint64_t getConditionId() const { return m_conditionId; }
    void setConditionId(uint64_t id) { m_conditionId = id; }

    [[nodiscard]] std::string getTypeName() const override { return "Register"; }
    void assertValidity() const override;
    [[nodiscard]] std::string getInputName(size_t inputPort) const override;
    [[nodiscard]] std::string getOutputName(size_t) const override { return "data_out"; }
    [[nodiscard]] std::unique_ptr<BaseNode> cloneUnconnected() const override;

    [[nodiscard]] std::vector<size_t> getInternalStateSizes() const override { return {getWidth(), 1, 1}; }
    void simulatePowerOn(sim::SimulatorCallbacks& callbacks, sim::BitVectorState& state, const size_t* internalOffsets,
                         const size_t* outputOffsets, ResetValueSource& resetValues) const override;
    void simulateResetChange(sim::SimulatorCallbacks& callbacks, sim::BitVectorState& state,
                             const size_t* internalOffsets, const size_t* outputOffsets, size_t clockPort,
                             bool resetHigh, ResetValueSource& resetValues) const override;
    void simulateEvaluate(sim::SimulatorCallbacks& callbacks, sim::BitVectorState& state, const size_t* internalOffsets,
                          const size_t* inputOffsets, const size_t* outputOffsets) const override;
    void simulateAdvance(sim::SimulatorCallbacks& callbacks, sim::BitVectorState& state, const size_t* internalOffsets,
                         const size_t* outputOffsets, size_t clockPort, ResetValueSource& resetValues) const override;

    /// The name of DATA's driver with "_delayed" and the number of registers passed.
    [[nodiscard]] std::string attemptInferOutputName(size_t outputPort) const override;

    void estimateSignalDelay(SignalDelay& sigDelay) override;
    [[nodiscard]] CriticalInput estimateSignalDelayCriticalInput(SignalDelay&, size_t, size_t) const override {
        return {};
    }

private:
    [[nodiscard]] size_t getWidth() const { return getOutputConnectionType(0).width; }

    /// False, with the state untouched, when there is no reset value.
    bool loadResetValue(sim::BitVectorState& state, const size_t* internalOffsets, const size_t* outputOffsets,
                        ResetValueSource& resetValues) const;

    uint64_t m_conditionId = 0;
    uint64_t m_flags = 0;
};

} // namespace tsvl::hlim
