#include "tsvl/simulation/support/ProcessRunner.h"

#include <gmock/gmock.h>

namespace tsvl::test {

ProcessRunner::ProcessRunner(hlim::Circuit& circuit) {
    simulator.addCallbacks(this);
    simulator.compileProgram(circuit);
}

void ProcessRunner::run(SimProcessFactory process, size_t maxEvents) {
    // The simulator does not tell when a process ends, so the runner owns this one and only has it started.
    if (!m_factory)
        simulator.addSimulationProcess([this]() -> SimProcess {
            m_process.emplace(m_factory()).resume();
            co_return;
        });
    m_process.reset();
    m_factory = std::move(process);

    simulator.powerOn();
    for (size_t events = 0; !m_process || !m_process->done(); ++events) {
        TSVL_CHECK(events < maxEvents, "The test's process did not return.");
        simulator.advanceEvent();
    }
    simulator.commitState();
}

void runProcess(hlim::Circuit& circuit, SimProcessFactory process, size_t maxEvents) {
    ProcessRunner runner(circuit);
    runner.run(std::move(process), maxEvents);
    EXPECT_THAT(runner.asserts, testing::IsEmpty());
}

} // namespace tsvl::test
