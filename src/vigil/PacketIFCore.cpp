/*
 * Assembles the replay check, the frame adapter around it and their pins under one clock, then
 * hands out the signals by which a caller reaches the finished core. The command comes first
 * because the check is created from it, and the input frame gets its widths before the adapter is
 * built.
 */
#include "vigil/PacketIFCore.h"

#include "tsvl/config/ConfigTree.h"
#include "tsvl/hlim/NodeGroup.h"
#include "vigil/FrameAdapter.h"

namespace vigil {

using namespace tsvl;

namespace {

/// The settings read here, so that a run that stops early does not take them for misspelt ones.
const hlim::NodeGroup::SettingNames SETTINGS{"frame_stream", FrameStream::configKeys()};

} // namespace

PacketIFCore buildPacketIFCore(const Clock& clock) {
    const ClockScope clockScope(clock);

    CmdStage cmd;
    configureCmdStage(cmd);
    pinCmdStage(cmd, "in_cmd_");

    FrameAdapter adapter;
    AntiReplay& antiReplay = adapter.createAntiReplay(cmd);
    antiReplay.build();
    adapter.getInFrame().setupFromConfig(GroupScope::getCurrentNodeGroup()->config("frame_stream"));
    const FrameAdapterOutputs& outputs = adapter.build();
    adapter.createPins();

    // `std::get` picks the result and the frame by type, so `outputs.data` must hold each of these
    // types exactly once.
    return {.clock = clock,
            .settings = antiReplay.getSettings(),
            .latency = antiReplay.getLatency(),
            .inReady = adapter.getInReady(),
            .cmd = cmd,
            .inFrame = adapter.getInFrame(),
            .outReady = outputs.ready,
            .result = std::get<Valid<BVec>>(outputs.data),
            .outFrame = std::get<FrameStream>(outputs.data)};
}

} // namespace vigil
