#pragma once

#include "tsvl/simulation/SimulationContext.h"

namespace tsvl::sim {

/// The context of running processes: reads show the simulated values and assignments drive input pins.
class RunTimeSimulationContext final : public SimulationContext {
public:
    explicit RunTimeSimulationContext(Simulator* simulator) : m_simulator(simulator) {}

    /// An input pin must drive the signal, through signal nodes at most. An empty value is ignored.
    void overrideSignal(const SigHandle& handle, const BitVectorState& state) override;
    void getSignal(const SigHandle& handle, BitVectorState& state) override;

    void simulationProcessSuspending(std::coroutine_handle<> handle, const WaitFor& wait) override;
    void simulationProcessSuspending(std::coroutine_handle<> handle, const WaitUntil& wait) override;
    void simulationProcessSuspending(std::coroutine_handle<> handle, const WaitClock& wait) override;

    [[nodiscard]] Simulator* getSimulator() override { return m_simulator; }

private:
    Simulator* m_simulator;
};

} // namespace tsvl::sim
