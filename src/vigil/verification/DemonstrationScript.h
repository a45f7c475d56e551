#pragma once

#include "tsvl/state/SimulationProcess.h"

#include <iosfwd>
#include <string>

namespace tsvl::sim {
class Simulator;
}

namespace vigil {

class AntiReplayFuzzer;
class FrameStreamTestDriver;
struct PacketIFCore;

/// The ids of the annotations that span the three steps of the demonstration.
inline constexpr const char* INITIALIZATION_ANNOTATION = "initialization";
inline constexpr const char* UPDATE_ANNOTATION = "update";
inline constexpr const char* CONFIG_CHANGE_ANNOTATION = "update_with_config_change";

/// Where each step writes its description when it starts.
struct DemonstrationCaptions {
    std::ostream& initialization;
    std::ostream& update;
    std::ostream& updateWithConfigChange;
};

/// The simulation process behind the documentation's waveforms. It checks nothing, and stops the simulator when it is
/// done. All that it refers to must outlive the run.
struct DemonstrationScript {
    tsvl::SimProcess operator()() const;

    const PacketIFCore& core;
    FrameStreamTestDriver& driver;
    AntiReplayFuzzer& fuzzer;
    tsvl::sim::Simulator& simulator;
    DemonstrationCaptions captions;
};

} // namespace vigil
