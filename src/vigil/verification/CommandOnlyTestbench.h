#pragma once

#include "vigil/CommandOnlyCore.h"
#include "vigil/verification/AntiReplayFuzzer.h"
#include "vigil/verification/AntiReplayVerifier.h"
#include "vigil/verification/ClockEdgeCount.h"
#include "vigil/verification/FailureLog.h"
#include "vigil/verification/FuzzingSettings.h"

namespace tsvl::sim {
class Simulator;
}

namespace vigil {

/// Sends a command-only core a random replay check in every cycle, and compares the results with the model's, for as
/// long as the simulator is run. It lives like a PacketIFTestbench.
class CommandOnlyTestbench {
public:
    CommandOnlyTestbench(const CommandOnlyCore& core, tsvl::sim::Simulator& simulator, std::ostream& log);
    CommandOnlyTestbench(const CommandOnlyTestbench&) = delete;

    /// From power-on, for as many cycles as the fuzzing has.
    void run(const FuzzingSettings& settings);

    [[nodiscard]] size_t getNumFailures() const { return m_failures.getNumFailures(); }

private:
    tsvl::SimProcess script();

    tsvl::Clock m_clock;
    tsvl::sim::Simulator& m_simulator;
    FailureLog m_failures;
    ClockEdgeCount m_edges;
    AntiReplayFuzzer m_fuzzer;
    AntiReplayVerifier m_verifier;
};

} // namespace vigil
