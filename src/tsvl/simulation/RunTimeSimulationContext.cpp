/*
 * Forwards what a process does with signals and waits to the simulator. An assignment is first
 * translated from a node output to the input pin behind it, while reads and suspensions pass
 * through unchanged.
 */
#include "tsvl/simulation/RunTimeSimulationContext.h"

#include "tsvl/simulation/SigHandle.h"
#include "tsvl/simulation/Simulator.h"

namespace tsvl::sim {

void RunTimeSimulationContext::overrideSignal(const SigHandle& handle, const BitVectorState& state) {
    // Returning before the pin is looked up means that an empty state raises no error, even for a
    // signal that no pin drives.
    if (state.size() == 0)
        return;
    hlim::Node_Pin* pin = m_simulator->findInputPin(handle.getOutput());
    TSVL_DESIGN_CHECK(pin != nullptr, "Only io pin outputs allow run time overrides, but none was found!");
    m_simulator->simProcSetInputPin(pin, state);
}

void RunTimeSimulationContext::getSignal(const SigHandle& handle, BitVectorState& state) {
    m_simulator->simProcReadOutput(handle.getOutput(), state);
}

void RunTimeSimulationContext::simulationProcessSuspending(std::coroutine_handle<> handle, const WaitFor& wait) {
    m_simulator->simulationProcessSuspending(handle, wait);
}

void RunTimeSimulationContext::simulationProcessSuspending(std::coroutine_handle<> handle, const WaitUntil& wait) {
    m_simulator->simulationProcessSuspending(handle, wait);
}

void RunTimeSimulationContext::simulationProcessSuspending(std::coroutine_handle<> handle, const WaitClock& wait) {
    m_simulator->simulationProcessSuspending(handle, wait);
}

} // namespace tsvl::sim
