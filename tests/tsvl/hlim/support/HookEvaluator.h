#pragma once

#include "tsvl/hlim/ResetValueSource.h"
#include "tsvl/hlim/Subnet.h"
#include "tsvl/state/BitVectorState.h"
#include "tsvl/state/SimulatorCallbacks.h"

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tsvl::test {

/// Runs a circuit through nothing but its nodes' hooks, all of them each time, in topological order: the plain meaning
/// that faster engines and rewritten circuits are held against. The circuit must not change meanwhile.
///
/// Only `evaluate` brings the logic up to date, so that a test can follow a simulator step by step; `cycle` is the
/// usual sequence.
class HookEvaluator final : private hlim::ResetValueSource {
public:
    /// Starts powered on and evaluated, with undefined inputs and the resets released.
    explicit HookEvaluator(hlim::Circuit& circuit);
    explicit HookEvaluator(const hlim::Subnet& nodes);

    /// Makes all undefined and calls the power-on hooks, no more.
    void powerOn();
    /// Of all clocks, each by its own active level.
    void setReset(bool asserted);
    void setInput(const hlim::BaseNode* pin, const sim::BitVectorState& value);
    void evaluate();
    /// An active edge of all clocks, or of those that `isActive` picks.
    void clockEdge(const std::function<bool(const hlim::Clock&)>& isActive = {});
    void commit(sim::SimulatorCallbacks& callbacks);

    /// An active edge of all clocks, with an evaluation before and after.
    void cycle();

    [[nodiscard]] sim::BitVectorState getValue(hlim::NodePort output) const;
    /// What drives an output pin.
    [[nodiscard]] sim::BitVectorState getValue(const hlim::Node_Pin* outputPin) const;
    /// As characters '0', '1' and 'X', most significant first.
    [[nodiscard]] std::string getText(hlim::NodePort output) const;
    [[nodiscard]] sim::BitVectorState getInternalState(const hlim::BaseNode* node, size_t index) const;

private:
    struct Offsets {
        std::vector<size_t> internal;
        std::vector<size_t> inputs;
        std::vector<size_t> outputs;
    };

    size_t allocate(size_t width);
    [[nodiscard]] size_t findOffset(hlim::NodePort output) const;
    void forEachClockSlot(const std::function<void(const hlim::BaseNode&, const Offsets&, size_t slot)>& action) const;

    const sim::BitVectorState& getResetValue(hlim::NodePort driver) override;

    std::vector<const hlim::BaseNode*> m_order;
    std::unordered_map<const hlim::BaseNode*, Offsets> m_offsets;
    std::unordered_map<hlim::NodePort, sim::BitVectorState> m_resetValues;
    size_t m_stateSize = 0;
    sim::BitVectorState m_state;
    sim::SimulatorCallbacks m_callbacks;
};

} // namespace tsvl::test
