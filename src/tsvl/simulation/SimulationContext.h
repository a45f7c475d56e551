#pragma once

#include <coroutine>

namespace tsvl::sim {

class BitVectorState;
class SigHandle;
class Simulator;
class WaitClock;
class WaitFor;
class WaitUntil;

/// Decides what reading a signal, assigning it and suspending a process mean at the moment. A context is its thread's
/// current one from its construction on, so contexts must be destroyed in the reverse order of their construction.
class SimulationContext {
public:
    SimulationContext();
    virtual ~SimulationContext();
    SimulationContext(const SimulationContext&) = delete;
    SimulationContext& operator=(const SimulationContext&) = delete;

    /// Null while there is none.
    [[nodiscard]] static SimulationContext* current();
    /// The current context; a design error while there is none.
    [[nodiscard]] static SimulationContext& require();

    virtual void overrideSignal(const SigHandle& handle, const BitVectorState& state) = 0;
    /// Replaces `state` by the signal's value, which is empty if the context does not know the signal.
    virtual void getSignal(const SigHandle& handle, BitVectorState& state) = 0;

    virtual void simulationProcessSuspending(std::coroutine_handle<> handle, const WaitFor& wait) = 0;
    virtual void simulationProcessSuspending(std::coroutine_handle<> handle, const WaitUntil& wait) = 0;
    virtual void simulationProcessSuspending(std::coroutine_handle<> handle, const WaitClock& wait) = 0;

    /// Null unless a simulator is running the calling code.
    [[nodiscard]] virtual Simulator* getSimulator() = 0;

private:
    SimulationContext* m_parentContext;
};

} // namespace tsvl::sim
