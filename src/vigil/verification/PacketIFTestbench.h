#pragma once

#include "vigil/PacketIFCore.h"
#include "vigil/verification/AntiReplayFuzzer.h"
#include "vigil/verification/AntiReplayVerifier.h"
#include "vigil/verification/ClockEdgeCount.h"
#include "vigil/verification/DemonstrationScript.h"
#include "vigil/verification/FailureLog.h"
#include "vigil/verification/FrameStreamTestDriver.h"
#include "vigil/verification/FrameStreamTestVerifier.h"
#include "vigil/verification/FuzzingSettings.h"
#include "vigil/verification/FuzzingTestProgress.h"

namespace vigil {

/// The two simulations of a Packet IF core, each on a simulator of its own. Construct it and add both before the design
/// is post-processed; run them, the demonstration first, once the simulators have compiled it.
/// It must outlive the runs, and end before the design does.
class PacketIFTestbench {
public:
    /// Failed checks and the seeds of the batches go to `log`.
    PacketIFTestbench(const PacketIFCore& core, std::ostream& log);
    PacketIFTestbench(const PacketIFTestbench&) = delete;

    void addDemonstration(tsvl::sim::Simulator& simulator, const DemonstrationCaptions& captions);
    /// Batches without cycles are a design error.
    void addFuzzing(tsvl::sim::Simulator& simulator, const FuzzingSettings& settings);

    void runDemonstration();
    /// How many cycles the demonstration may run at most, reset included: it ends earlier unless the core stops
    /// answering.
    [[nodiscard]] uint64_t demonstrationCycles() const;
    /// Does nothing without batches.
    void runFuzzing(std::ostream& progress);

    /// Of both runs: wrong or missing results and packets, and assertions of the design that fired.
    [[nodiscard]] size_t getNumFailures() const { return m_failures.getNumFailures(); }

private:
    [[nodiscard]] tsvl::utils::Rational frequency() const;

    PacketIFCore m_core;
    FailureLog m_failures;
    FrameStreamTestDriver m_driver;
    FrameStreamTestVerifier m_frameVerifier;
    AntiReplayFuzzer m_fuzzer;
    AntiReplayVerifier m_resultVerifier;
    FuzzingSettings m_fuzzing;
    std::optional<FuzzingTestProgress> m_progress;
    tsvl::sim::Simulator* m_demonstrationSimulator = nullptr;
    tsvl::sim::Simulator* m_fuzzingSimulator = nullptr;
    ClockEdgeCount m_demonstrationEdges;
    ClockEdgeCount m_fuzzingEdges;
};

} // namespace vigil
