#pragma once

#include "tsvl/simulation/ReferenceSimulator.h"
#include "tsvl/simulation/SigHandle.h"
#include "tsvl/simulation/WaitClock.h"

#include <optional>
#include <string>
#include <vector>

namespace tsvl::test {

/// Runs a process against a circuit until it returns, and collects what the circuit's taps report.
///
///     ProcessRunner runner(circuit);
///     runner.run([&]() -> SimProcess {
///         sim::SigHandle{in} = 5;
///         co_await sim::WaitClock(clock);
///         EXPECT_EQ(sim::SigHandle(out).value(), 5u);
///     });
///     EXPECT_THAT(runner.asserts, IsEmpty());
class ProcessRunner final : private sim::SimulatorCallbacks {
public:
    /// For further processes and observers.
    sim::ReferenceSimulator simulator;
    /// A tap reports at every commit, so twice in a cycle.
    std::vector<std::string> asserts;
    std::vector<std::string> warnings;
    std::vector<std::string> debugMessages;

    /// Compiles the circuit, which must have its pins by now.
    explicit ProcessRunner(hlim::Circuit& circuit);

    /// Powers on, runs until the process returns, and commits the last state. The process starts last, at the release
    /// of the reset. Throws if it has not returned after `maxEvents` events, of which a clock cycle has two.
    void run(SimProcessFactory process, size_t maxEvents = 1'000'000);

private:
    void onAssert(const hlim::BaseNode*, std::string message) override { asserts.push_back(std::move(message)); }
    void onWarning(const hlim::BaseNode*, std::string message) override { warnings.push_back(std::move(message)); }
    void onDebugMessage(const hlim::BaseNode*, std::string message) override {
        debugMessages.push_back(std::move(message));
    }

    SimProcessFactory m_factory;
    std::optional<SimProcess> m_process;
};

/// The same for a test that expects no failed assertion from the circuit, and fails on one.
void runProcess(hlim::Circuit& circuit, SimProcessFactory process, size_t maxEvents = 1'000'000);

} // namespace tsvl::test
