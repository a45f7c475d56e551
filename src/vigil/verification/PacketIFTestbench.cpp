#include "vigil/verification/PacketIFTestbench.h"

#include "tsvl/hlim/Clock.h"
#include "tsvl/simulation/Simulator.h"
#include "vigil/verification/FuzzingScript.h"
#include "vigil/verification/TransferVerifier.h"

#include <ostream>

namespace vigil {

using namespace tsvl;

namespace {

/// Years of simulation, and far enough from 2^64 to add the reset.
constexpr uint64_t MAX_FUZZING_CYCLES = uint64_t{1} << 48;

void check(const FuzzingSettings& settings) {
    if (settings.numBatches == 0)
        return;
    TSVL_DESIGN_CHECK(settings.numCyclesPerBatch != 0, "num_cycles_per_batch must not be 0 unless num_batches is.");
    TSVL_DESIGN_CHECK(settings.numBatches <= MAX_FUZZING_CYCLES / settings.numCyclesPerBatch,
                      "num_batches " + std::to_string(settings.numBatches) + " times num_cycles_per_batch " +
                          std::to_string(settings.numCyclesPerBatch) + " is more than can be simulated.");
}

} // namespace

PacketIFTestbench::PacketIFTestbench(const PacketIFCore& core, std::ostream& log)
    : m_core(core), m_failures(log), m_driver(core.clock, core.inFrame, core.inReady),
      m_frameVerifier(core.clock, core.outFrame, core.outReady, m_failures), m_fuzzer(core.clock, core.cmd),
      m_resultVerifier(core.clock, core.cmd, core.result, core.settings.windowSize(), /*createPins=*/false,
                       m_failures) {
    m_fuzzer.setReady(core.inReady);
    m_fuzzer.setConnectionMask(1);
    m_fuzzer.setDeltaShift(int(utils::Log2C(core.settings.windowSize())));
    m_resultVerifier.setReady(core.inReady, core.outReady);
}

void PacketIFTestbench::addDemonstration(sim::Simulator& simulator, const DemonstrationCaptions& captions) {
    m_demonstrationSimulator = &simulator;
    simulator.addCallbacks(&m_failures);
    simulator.addSimulationProcess(DemonstrationScript{m_core, m_driver, m_fuzzer, simulator, captions});
    simulator.addSimulationProcess(std::ref(m_driver));
    simulator.addSimulationProcess(std::ref(m_fuzzer));
}

void PacketIFTestbench::addFuzzing(sim::Simulator& simulator, const FuzzingSettings& settings) {
    check(settings);
    m_fuzzing = settings;
    m_fuzzingSimulator = &simulator;
    simulator.addCallbacks(&m_failures);
    simulator.addSimulationProcess(
        FuzzingScript{m_core, m_driver, m_frameVerifier, m_fuzzer, settings.numCyclesPerBatch, m_failures.getStream()});
    simulator.addSimulationProcess(std::ref(m_driver));
    simulator.addSimulationProcess(std::ref(m_frameVerifier));
    simulator.addSimulationProcess(std::ref(m_fuzzer));
    simulator.addSimulationProcess(std::ref(m_resultVerifier));
    simulator.addSimulationProcess(TransferVerifier{m_core, m_failures});
}

void PacketIFTestbench::runDemonstration() {
    TSVL_CHECK(m_demonstrationSimulator != nullptr);
    m_demonstrationSimulator->powerOn();
    m_demonstrationSimulator->advance(demonstrationTimeLimit());
}

utils::Rational PacketIFTestbench::demonstrationTimeLimit() const {
    // Only a limit for a core that never answers. Two steps of the script wait for results.
    return runTime(1024 + 2 * m_core.latency);
}

void PacketIFTestbench::runFuzzing(std::ostream& progress) {
    TSVL_CHECK(m_fuzzingSimulator != nullptr);
    if (m_fuzzing.numBatches == 0)
        return;

    const utils::Rational totalTime = runTime(m_fuzzing.numBatches * m_fuzzing.numCyclesPerBatch);
    m_fuzzingSimulator->powerOn();
    if (m_fuzzing.reportProgress)
        m_fuzzingSimulator->addCallbacks(&m_progress.emplace(totalTime, progress));
    m_fuzzingSimulator->advance(totalTime);
    if (m_fuzzing.reportProgress)
        progress << std::endl;
}

utils::Rational PacketIFTestbench::runTime(uint64_t cycles) const {
    const hlim::Clock& clock = *m_core.clock.getClk();
    return utils::Rational(clock.getMinResetCycles() + cycles) / clock.getAbsoluteFrequency();
}

} // namespace vigil
