#pragma once

#include "tsvl/frontend/Clock.h"
#include "vigil/AntiReplayResult.h"
#include "vigil/CmdStage.h"
#include "vigil/Settings.h"

namespace vigil {

/// Like PacketIFCore, for the bare replay check: no packets, and no ready on either side.
struct CommandOnlyCore {
    tsvl::Clock clock;
    Settings settings;
    uint64_t latency;
    CmdStage cmd;
    AntiReplayResult result;
};

/// With the pins "cmd_" and a member's name, "out_valid" and "out_code".
[[nodiscard]] CommandOnlyCore buildCommandOnlyCore(const tsvl::Clock& clock);

} // namespace vigil
