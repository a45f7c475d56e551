#pragma once

#include "tsvl/state/SimulationProcess.h"

#include <cstdint>
#include <iosfwd>
#include <random>

namespace vigil {

class AntiReplayFuzzer;
class FrameStreamTestDriver;
class FrameStreamTestVerifier;
struct PacketIFCore;

/// The simulation process that makes up random packets, commands and back-pressure without end. Each batch has a fresh
/// seed, which goes to `log`. All that it refers to must outlive the run.
struct FuzzingScript {
    tsvl::SimProcess operator()() const;

    const PacketIFCore& core;
    FrameStreamTestDriver& driver;
    FrameStreamTestVerifier& frameVerifier;
    AntiReplayFuzzer& fuzzer;
    uint64_t numCyclesPerBatch;
    std::ostream& log;

private:
    void queueTraffic(std::mt19937& rng) const;
    void queueRareEvents(std::mt19937& rng) const;
};

} // namespace vigil
