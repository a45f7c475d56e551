#pragma once

#include "tsvl/hlim/ClockRational.h"
#include "tsvl/hlim/NodeKind.h"
#include "tsvl/hlim/NodePort.h"
#include "tsvl/simulation/ValueView.h"
#include "tsvl/state/BitVectorState.h"
#include "tsvl/state/SimulationProcess.h"
#include "tsvl/state/SimulatorCallbacks.h"

#include <coroutine>
#include <set>
#include <string>

namespace tsvl::hlim {
class Circuit;
}

namespace tsvl::sim {

class WaitClock;
class WaitFor;
class WaitUntil;

/// The level of a clock or reset line; undefined for a line that the simulation does not have.
struct LineLevel {
    bool value = false;
    bool defined = false;
};

/// Compile once, add processes and observers, power on, then advance. The circuit must outlive the simulator, and the
/// compiled nodes must not change while it is in use. Times are exact, in seconds.
class Simulator {
public:
    Simulator() = default;
    virtual ~Simulator() = default;
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    /// Compiles what `outputs` depend on; without any, what the nodes with side effects or references depend on.
    /// A combinational loop is a design error that leaves drawings in the working directory.
    virtual void compileProgram(hlim::Circuit& circuit, const std::set<hlim::NodePort>& outputs = {},
                                bool ignoreSimulationProcesses = false) = 0;

    /// Starts, or starts over, at time 0 with the reset asserted. The processes start when it is released.
    virtual void powerOn() = 0;
    /// Brings the combinational logic up to date.
    virtual void reevaluate() = 0;
    /// Lets the taps report and shows the settled state to the observers.
    virtual void commitState() = 0;
    /// Commits the current time step, then moves to the time of the next event and applies all events of that time.
    virtual void advanceEvent() = 0;
    /// Applies all events up to and including `seconds` from now, unless a process aborts.
    virtual void advance(const hlim::ClockRational& seconds) = 0;
    /// Ends `advanceEvent` after the running process. `advance` does nothing until `advanceEvent` is called again.
    virtual void abort() = 0;

    /// The accesses of processes, which the observers are told of. Reading reuses the storage of `value`.
    virtual void simProcSetInputPin(hlim::Node_Pin* pin, const BitVectorState& value) = 0;
    virtual void simProcReadOutput(hlim::NodePort output, BitVectorState& value) = 0;
    /// The pin that a process drives when it assigns to `output`, or null.
    [[nodiscard]] virtual hlim::Node_Pin* findInputPin(hlim::NodePort output) = 0;

    /// Also true of signal nodes, whose values can be read nevertheless.
    [[nodiscard]] virtual bool outputOptimizedAway(hlim::NodePort output) const = 0;

    /// Copies of current values; empty for what was not compiled.
    [[nodiscard]] virtual BitVectorState getValueOfInternalState(const hlim::BaseNode* node, size_t index) = 0;
    [[nodiscard]] virtual BitVectorState getValueOfOutput(hlim::NodePort output) = 0;
    /// The output's words in place, or a view of width 0 if it was not compiled. The view stays valid from the
    /// compilation on, across power-ons, and shows settled values whenever `onCommitState` is called.
    [[nodiscard]] virtual ValueView getViewOfOutput(hlim::NodePort output) const = 0;

    [[nodiscard]] virtual LineLevel getValueOfClock(const hlim::Clock* clock) const = 0;
    [[nodiscard]] virtual LineLevel getValueOfReset(const hlim::Clock* clock) const = 0;

    /// Processes start in the order in which they were added.
    virtual void addSimulationProcess(SimProcessFactory factory) = 0;

    virtual void simulationProcessSuspending(std::coroutine_handle<> handle, const WaitFor& wait) = 0;
    virtual void simulationProcessSuspending(std::coroutine_handle<> handle, const WaitUntil& wait) = 0;
    virtual void simulationProcessSuspending(std::coroutine_handle<> handle, const WaitClock& wait) = 0;

    void annotationStart(const hlim::ClockRational& time, const std::string& id, const std::string& description) {
        m_callbackDispatcher.onAnnotationStart(time, id, description);
    }
    void annotationEnd(const hlim::ClockRational& time, const std::string& id) {
        m_callbackDispatcher.onAnnotationEnd(time, id);
    }

    /// The observer is never removed, so it must live for as long as the simulator is run.
    void addCallbacks(SimulatorCallbacks* observer) { m_callbackDispatcher.add(observer); }

    [[nodiscard]] const hlim::ClockRational& getCurrentSimulationTime() const { return m_simulationTime; }

protected:
    hlim::ClockRational m_simulationTime;
    CallbackDispatcher m_callbackDispatcher;
};

} // namespace tsvl::sim
