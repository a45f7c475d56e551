/*
 * Wires a fuzzer and a verifier to the command and result streams of one core and runs both as
 * processes of one simulator. The constructor registers them with the script that feeds the
 * fuzzer; run() then powers on and advances simulated time. Failed comparisons and design
 * assertions end up in the same log, whose count is the outcome.
 */
#include "vigil/verification/CommandOnlyTestbench.h"

#include "tsvl/frontend/SimSigHandle.h"
#include "tsvl/hlim/Clock.h"
#include "tsvl/simulation/Simulator.h"

namespace vigil {

using namespace tsvl;

CommandOnlyTestbench::CommandOnlyTestbench(const CommandOnlyCore& core, sim::Simulator& simulator, std::ostream& log)
    : m_clock(core.clock), m_simulator(simulator), m_failures(log), m_edges(core.clock.getClk()),
      m_fuzzer(core.clock, core.cmd),
      m_verifier(core.clock, core.cmd, core.result, core.settings.windowSize(), /*createPins=*/false, m_failures) {
    m_fuzzer.setConnectionMask(1);
    m_fuzzer.setDeltaShift(int(utils::Log2C(core.settings.windowSize())));

    // From here on the simulator refers to members of this object, which must therefore stay in
    // place until the run is over.
    simulator.addCallbacks(&m_failures);
    simulator.addCallbacks(&m_edges);
    simulator.addSimulationProcess([this] { return script(); });
    simulator.addSimulationProcess(std::ref(m_fuzzer));
    simulator.addSimulationProcess(std::ref(m_verifier));
}

void CommandOnlyTestbench::run(const FuzzingSettings& settings) {
    const hlim::Clock& clock = *m_clock.getClk();
    m_simulator.powerOn();
    // The script loops without end, so this span of simulated time is what ends the run.
    m_simulator.advance(utils::timeOfCycles(fuzzingCycles(clock, settings), clock.getAbsoluteFrequency()));
    m_failures.expect(m_edges.get() != 0, "the fuzzing ran a cycle of the clock");
}

SimProcess CommandOnlyTestbench::script() {
    m_fuzzer.setWindowSize(300);
    m_fuzzer.initializeConnection(0);
    m_fuzzer.initializeConnection(1);
    while (!m_fuzzer.isQueueEmpty())
        co_await onClk(m_clock);
    for (size_t cycle = 0; cycle < 4; ++cycle)
        co_await onClk(m_clock);

    while (true) {
        m_fuzzer.randomUpdate();
        co_await onClk(m_clock);
    }
}

} // namespace vigil
