#pragma once

#include "tsvl/frontend/Clock.h"
#include "vigil/CmdStage.h"
#include "vigil/FrameStream.h"
#include "vigil/Settings.h"
#include "vigil/Valid.h"

namespace vigil {

/// The ports and parameters of a finished core with packet streams. getInputPin() and getOutputPin() find the pin of
/// each signal. It must end before its design does.
struct PacketIFCore {
    tsvl::Clock clock;
    Settings settings;
    /// The pipeline stages of the replay check, without FIFOs and output register.
    uint64_t latency;

    tsvl::Bit inReady;
    CmdStage cmd;
    FrameStream inFrame;

    tsvl::Bit outReady;
    Valid<tsvl::BVec> result;
    FrameStream outFrame;
};

/// Builds the core and all of its pins in the current node group, from the settings of that group and those below.
/// The design is left to be post-processed.
[[nodiscard]] PacketIFCore buildPacketIFCore(const tsvl::Clock& clock);

} // namespace vigil
