/*
 * Puts pins around the bare replay check; the widths must be configured before the pins are made,
 * and build() must run before the result and the final latency are taken.
 */
#include "vigil/CommandOnlyCore.h"

#include "tsvl/frontend/Pin.h"
#include "vigil/AntiReplay.h"

namespace vigil {

using namespace tsvl;

CommandOnlyCore buildCommandOnlyCore(const Clock& clock) {
    const ClockScope clockScope(clock);

    CmdStage cmd;
    configureCmdStage(cmd);
    pinCmdStage(cmd, "cmd_");

    AntiReplay antiReplay(cmd);
    antiReplay.build();
    AntiReplayResult result;
    antiReplay.buildResult(result);
    OutputPin(result.valid).setName("out_valid");
    OutputPins(result.code).setName("out_code");

    return {clock, antiReplay.getSettings(), antiReplay.getLatency(), cmd, result};
}

} // namespace vigil
