#pragma once

#include "tsvl/hlim/support/GraphBuilder.h"

#include <map>
#include <random>

namespace tsvl::test {

/// What a RandomCircuit may contain.
struct RandomCircuitOptions {
    /// Most take a few further nodes to feed them.
    size_t numOperations = 60;
    std::vector<size_t> widths{0, 1, 2, 3, 8, 31, 33, 63, 64, 65, 127, 128, 129};

    bool shifts = true;
    bool priorityConditionals = true;
    bool multiplication = true;
    /// DIV and REM, whose result is undefined for a divisor of zero.
    bool division = true;
    /// Arithmetic and comparisons on operands of different widths.
    bool mixedOperandWidths = true;
    /// Multiplexers with a vector as selector, and other than two data inputs.
    bool wideMultiplexers = true;
    bool signals = true;
    bool registers = true;
    /// Reset values that are logic over constants.
    bool computedResetValues = true;
    /// Clocks of the other reset types, on the root clock's pins.
    bool mixedResetTypes = true;
    bool memories = true;
    /// Undefined bits in constants, stimuli and memories; registers without reset value; selectors and addresses out of
    /// range; read ports with an enable.
    bool undefinedValues = true;
    bool unconnectedInputs = true;
    /// Scatters the nodes over a small tree of entities.
    bool groups = false;
    hlim::Clock::TriggerEvent triggerEvent = hlim::Clock::TriggerEvent::RISING;
};

/// A circuit without combinational loops in which every value reaches an output pin. The same seed and options give the
/// same circuit and the same stimuli, so one of two twins can be rewritten and held against the other.
class RandomCircuit : public GraphBuilder {
public:
    explicit RandomCircuit(uint64_t seed, RandomCircuitOptions options = {});

    /// The one clock pin and reset pin. The seed picks its reset's type and active level.
    [[nodiscard]] hlim::Clock* getClock() const { return m_clocks.front(); }

    /// The next values for `inputs`, in their order.
    [[nodiscard]] std::vector<sim::BitVectorState> nextStimulus();

private:
    using Type = hlim::ConnectionType;

    size_t below(size_t limit) { return m_random() % limit; }
    bool oneIn(size_t n) { return below(n) == 0; }
    template<class T>
    T anyOf(const std::vector<T>& items) {
        return items[below(items.size())];
    }

    sim::BitVectorState randomBits(size_t width, bool mayBeUndefined);
    Type randomVectorType(size_t maxWidth = SIZE_MAX);
    Type randomType();
    [[nodiscard]] bool allowsZeroWidth() const;

    /// Offers the value to later operations.
    NodePort offer(NodePort value);
    NodePort pick(Type type);
    NodePort pickOrLeaveOpen(Type type);
    NodePort pickEnable();
    NodePort makeSource(Type type);
    NodePort makeRewire(Type type);
    NodePort makeResetValue(Type type);
    NodePort pickSecondOperand(Type first);

    void addClocks();
    void addGroups();
    void addOperation();
    void addLogic();
    void addArithmetic();
    void addCompare();
    void addShift();
    void addTwoWayMultiplexer();
    void addWideMultiplexer();
    void addPriorityConditional();
    void addRewire();
    void addSignal();
    void addRegister();
    void addMemory();
    void driveRegisters();
    void addOutputs();

    RandomCircuitOptions m_options;
    std::mt19937_64 m_random;
    std::vector<hlim::Clock*> m_clocks;
    std::vector<hlim::NodeGroup*> m_groups;
    std::vector<NodePort> m_values;
    std::map<std::pair<Interpretation, size_t>, std::vector<NodePort>> m_valuesByType;
    std::vector<NodePort> m_registers;
    std::vector<size_t> m_inputWidths;
};

} // namespace tsvl::test
