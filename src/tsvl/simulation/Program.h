#pragma once

#include "tsvl/simulation/ExecutionBlock.h"
#include "tsvl/simulation/ProgramData.h"
#include "tsvl/simulation/ValueView.h"

#include <optional>
#include <vector>

namespace tsvl::sim {

/// A compiled set of nodes together with its state. It reacts to clock edges, reset changes and pin values, and knows
/// nothing of time. Until it is compiled it is an empty program.
class Program {
public:
    explicit Program(SimulatorCallbacks& callbacks) : m_data{.callbacks = callbacks} {}
    Program(const Program&) = delete;

    /// Only once. Inputs whose drivers lie outside `nodes` count as unconnected.
    void compileProgram(hlim::Circuit& circuit, const hlim::Subnet& nodes, hlim::ResetValueSource& resetValues);

    /// The logic follows these four only at the next `evaluate`.
    void powerOn();
    void changeReset(size_t resetPin, bool high);
    void advance(size_t clockPin, bool rising) { m_executionBlock.run(edgePhase(clockPin, rising), m_data.state); }
    void setInputPin(const hlim::Node_Pin& pin, const BitVectorState& value);

    void evaluate();
    void commit();

    /// Both are empty for what was not compiled.
    [[nodiscard]] ValueView viewOutput(hlim::NodePort output) const;
    [[nodiscard]] BitVectorState getInternalState(const hlim::BaseNode* node, size_t index) const;

    [[nodiscard]] const StateMapping& getStateMapping() const { return m_data.mapping; }
    [[nodiscard]] const hlim::ClockPinAllocation& getClockPins() const { return m_data.clockPins; }
    [[nodiscard]] std::optional<size_t> findClockPin(const hlim::Clock* clock) const;
    [[nodiscard]] std::optional<size_t> findResetPin(const hlim::Clock* clock) const;

private:
    struct ClockedNode {
        const MappedNode* mapped;
        size_t clockPort;
    };

    void listHookedNode(const MappedNode& mapped);

    ProgramData m_data;
    ExecutionBlock m_executionBlock;
    hlim::ResetValueSource* m_resetValueSource = nullptr;
    std::vector<const MappedNode*> m_powerOnNodes;
    std::vector<const MappedNode*> m_taps;
    std::vector<std::vector<ClockedNode>> m_resetDomains;
};

} // namespace tsvl::sim
