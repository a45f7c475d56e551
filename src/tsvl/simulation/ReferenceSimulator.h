#pragma once

#include "tsvl/hlim/Subnet.h"
#include "tsvl/simulation/EventQueue.h"
#include "tsvl/simulation/Simulator.h"

#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

namespace tsvl::sim {

class Program;
class ResetValueCache;

/// The event loop: it keeps time, toggles the clock and reset pins of a compiled Program and runs the processes.
/// At one time, clock edges come first, then the reset's release, then the processes in the order they suspended in.
/// Only one reset pin is supported.
class ReferenceSimulator final : public Simulator {
public:
    ReferenceSimulator();
    /// For the evaluation of a reset value, which shares the reset values known so far with the simulator that asks.
    explicit ReferenceSimulator(std::shared_ptr<ResetValueCache> resetValues);
    ~ReferenceSimulator() override;

    /// Throws a design error, with the time that does not fit, unless every time that a run of `runTime` from power-on
    /// computes for `clock` fits into a ClockRational: its toggles, the first one after the end too, and its reset.
    /// `prefix` begins the text: where the configuration gives what makes the times so long.
    static void checkTimesFit(const hlim::Clock& clock, const hlim::ClockRational& runTime,
                              std::string_view prefix = {});
    /// The same for a run of `cycles` periods, whose length is itself one of those times.
    static void checkCyclesFit(const hlim::Clock& clock, uint64_t cycles, std::string_view prefix = {});
    /// The same for half the clock's period alone, which every simulation of a circuit that it drives computes.
    /// Returns that half period.
    static hlim::ClockRational checkHalfPeriodFits(const hlim::Clock& clock, std::string_view prefix = {});

    void compileProgram(hlim::Circuit& circuit, const std::set<hlim::NodePort>& outputs = {},
                        bool ignoreSimulationProcesses = false) override;
    /// Compiles only the logic between `outputs` and the nearest registers: enough to read them after `powerOn`.
    void compileStaticEvaluation(hlim::Circuit& circuit, const std::set<hlim::NodePort>& outputs);

    void powerOn() override;
    void reevaluate() override;
    void commitState() override;
    void advanceEvent() override;
    void advance(const hlim::ClockRational& seconds) override;
    void abort() override { m_abortCalled = true; }

    void simProcSetInputPin(hlim::Node_Pin* pin, const BitVectorState& value) override;
    void simProcReadOutput(hlim::NodePort output, BitVectorState& value) override;
    [[nodiscard]] hlim::Node_Pin* findInputPin(hlim::NodePort output) override;

    [[nodiscard]] bool outputOptimizedAway(hlim::NodePort output) const override;
    [[nodiscard]] BitVectorState getValueOfInternalState(const hlim::BaseNode* node, size_t index) override;
    [[nodiscard]] BitVectorState getValueOfOutput(hlim::NodePort output) override;
    [[nodiscard]] ValueView getViewOfOutput(hlim::NodePort output) const override;
    [[nodiscard]] LineLevel getValueOfClock(const hlim::Clock* clock) const override;
    [[nodiscard]] LineLevel getValueOfReset(const hlim::Clock* clock) const override;

    void addSimulationProcess(SimProcessFactory factory) override;
    void simulationProcessSuspending(std::coroutine_handle<> handle, const WaitFor& wait) override;
    void simulationProcessSuspending(std::coroutine_handle<> handle, const WaitUntil& wait) override;
    void simulationProcessSuspending(std::coroutine_handle<> handle, const WaitClock& wait) override;

private:
    struct Suspension {
        std::coroutine_handle<> process;
        uint64_t sequence;
        const hlim::Clock* clock = nullptr; ///< The clock waited for, if any.
    };

    struct ClockState {
        bool high = false;
        hlim::ClockRational halfPeriod;
        uint64_t toggles = 0;
        std::vector<Suspension> waiting{};
    };

    void compile(hlim::Circuit& circuit, const hlim::Subnet& nodes);

    void powerOnClocks();
    /// Returns whether a release is still to come.
    [[nodiscard]] bool powerOnResets();
    void scheduleNextToggle(size_t pin);

    void runRound();
    void toggleClock(size_t pin);
    void setReset(size_t pin, bool high);

    void startProcesses();
    void resumeDueProcesses();
    void resumeAt(const hlim::ClockRational& time, std::coroutine_handle<> handle);

    void settle();
    void readOutput(hlim::NodePort output, BitVectorState& value);
    [[nodiscard]] bool hasEventNow() const;

    std::shared_ptr<ResetValueCache> m_resetValues;
    std::unique_ptr<Program> m_program;
    std::unordered_map<hlim::NodePort, hlim::Node_Pin*> m_inputPinCache;

    std::vector<ClockState> m_clockState;
    std::vector<bool> m_resetState;
    EventQueue m_nextEvents;
    std::vector<Suspension> m_dueProcesses;
    uint64_t m_nextEventSequence = 0;
    bool m_stateNeedsReevaluating = false;
    bool m_abortCalled = false;

    std::deque<SimProcessFactory> m_simProcs; ///< Never moved: running lambdas keep their captures here.
    std::vector<SimProcess> m_runningSimProcs;
};

} // namespace tsvl::sim
