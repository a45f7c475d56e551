#pragma once

#include "tsvl/hlim/CountedNodeHandle.h"
#include "tsvl/simulation/SimulationContext.h"
#include "tsvl/state/BitVectorState.h"

#include <map>

namespace tsvl::sim {

/// What signal handles mean while a design is built. Assignments are remembered. A read simulates a copy of the logic
/// behind the signal, in which registers have their reset values and all other state is undefined; nothing is cached.
class ConstructionTimeSimulationContext : public SimulationContext {
public:
    /// The references keep post-processing from deleting a key.
    using Overrides = std::map<hlim::CountedNodePort, BitVectorState>;

    void overrideSignal(const SigHandle& handle, const BitVectorState& state) override;
    void getSignal(const SigHandle& handle, BitVectorState& state) override;

    /// No process can wait here: these are internal errors.
    void simulationProcessSuspending(std::coroutine_handle<> handle, const WaitFor& wait) override;
    void simulationProcessSuspending(std::coroutine_handle<> handle, const WaitUntil& wait) override;
    void simulationProcessSuspending(std::coroutine_handle<> handle, const WaitClock& wait) override;

    [[nodiscard]] Simulator* getSimulator() override { return nullptr; }

private:
    Overrides m_overrides;
};

} // namespace tsvl::sim
