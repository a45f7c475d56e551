/*
 * Connects one driver, one fuzzer and the verifiers to a core, and uses them in two simulations: a
 * scripted demonstration and random fuzzing. The add methods register the processes and remember
 * the simulator; the run methods require that, then power it on and advance it by a time worked
 * out from clock cycles. Both runs share the driver, the fuzzer and the failure log, so their
 * failures add up, while each counts its own clock edges.
 */
#include "vigil/verification/PacketIFTestbench.h"

#include "tsvl/hlim/Clock.h"
#include "tsvl/simulation/Simulator.h"
#include "vigil/verification/FuzzingScript.h"
#include "vigil/verification/TransferVerifier.h"

#include <ostream>

namespace vigil {

using namespace tsvl;

// m_failures is passed to both verifiers, so it must stay declared before them.
PacketIFTestbench::PacketIFTestbench(const PacketIFCore& core, std::ostream& log)
    : m_core(core), m_failures(log), m_driver(core.clock, core.inFrame, core.inReady),
      m_frameVerifier(core.clock, core.outFrame, core.outReady, m_failures), m_fuzzer(core.clock, core.cmd),
      m_resultVerifier(core.clock, core.cmd, core.result, core.settings.windowSize(), /*createPins=*/false, m_failures),
      m_demonstrationEdges(core.clock.getClk()), m_fuzzingEdges(core.clock.getClk()) {
    m_fuzzer.setReady(core.inReady);
    m_fuzzer.setConnectionMask(1);
    m_fuzzer.setDeltaShift(int(utils::Log2C(core.settings.windowSize())));
    m_resultVerifier.setReady(core.inReady, core.outReady);
}

void PacketIFTestbench::addDemonstration(sim::Simulator& simulator, const DemonstrationCaptions& captions) {
    m_demonstrationSimulator = &simulator;
    simulator.addCallbacks(&m_failures);
    simulator.addCallbacks(&m_demonstrationEdges);
    simulator.addSimulationProcess(DemonstrationScript{m_core, m_driver, m_fuzzer, simulator, captions});
    // By reference, so that the process is the very object that the script holds, not a copy with
    // its own state.
    simulator.addSimulationProcess(std::ref(m_driver));
    simulator.addSimulationProcess(std::ref(m_fuzzer));
}

void PacketIFTestbench::addFuzzing(sim::Simulator& simulator, const FuzzingSettings& settings) {
    (void)fuzzingCycles(*m_core.clock.getClk(), settings);
    // The call above is made only for its checks, so bad settings are refused before anything is
    // registered.
    m_fuzzing = settings;
    m_fuzzingSimulator = &simulator;
    simulator.addCallbacks(&m_failures);
    simulator.addCallbacks(&m_fuzzingEdges);
    simulator.addSimulationProcess(
        FuzzingScript{m_core, m_driver, m_frameVerifier, m_fuzzer, settings.numCyclesPerBatch, m_failures.getStream()});
    simulator.addSimulationProcess(std::ref(m_driver));
    simulator.addSimulationProcess(std::ref(m_frameVerifier));
    simulator.addSimulationProcess(std::ref(m_fuzzer));
    simulator.addSimulationProcess(std::ref(m_resultVerifier));
    // Registered after the driver and the fuzzer, since it samples the inputs in the cycle in
    // which they are driven.
    simulator.addSimulationProcess(TransferVerifier{m_core, m_failures});
}

void PacketIFTestbench::runDemonstration() {
    TSVL_CHECK(m_demonstrationSimulator != nullptr);
    m_demonstrationSimulator->powerOn();
    m_demonstrationSimulator->advance(utils::timeOfCycles(demonstrationCycles(), frequency()));
    // A clock that never ticked would otherwise count as a run without failures.
    m_failures.expect(m_demonstrationEdges.get() != 0, "the demonstration ran a cycle of the clock");
}

uint64_t PacketIFTestbench::demonstrationCycles() const {
    // Only a limit for a core that never answers. Two steps of the script wait for results.
    return m_core.clock.getClk()->getMinResetCycles() + 1024 + 2 * m_core.latency;
}

void PacketIFTestbench::runFuzzing(std::ostream& progress) {
    TSVL_CHECK(m_fuzzingSimulator != nullptr);
    if (m_fuzzing.numBatches == 0)
        return;

    const utils::Rational totalTime =
        utils::timeOfCycles(fuzzingCycles(*m_core.clock.getClk(), m_fuzzing), frequency());
    m_fuzzingSimulator->powerOn();
    // The simulator gets a pointer, so the progress display lives in a member that outlasts this
    // call.
    if (m_fuzzing.reportProgress)
        m_fuzzingSimulator->addCallbacks(&m_progress.emplace(totalTime, progress));
    m_fuzzingSimulator->advance(totalTime);
    // Ends the line that the progress display kept overwriting.
    if (m_fuzzing.reportProgress)
        progress << std::endl;
    m_failures.expect(m_fuzzingEdges.get() != 0, "the fuzzing ran a cycle of the clock");
}

utils::Rational PacketIFTestbench::frequency() const {
    return m_core.clock.getClk()->getAbsoluteFrequency();
}

} // namespace vigil
