#include "vigil/verification/TransferVerifier.h"

#include "vigil/PacketIFCore.h"
#include "vigil/verification/FailureLog.h"
#include "vigil/verification/StreamHandles.h"

#include <queue>

namespace vigil {

using namespace tsvl;

namespace {

/// What the FIFOs and the output register may add to the latency of the replay check, with some to spare.
constexpr uint64_t MAX_ADAPTER_CYCLES = 8;

/// What one cycle carries on a pair of streams that share a ready.
struct Transfer {
    bool hasBeat = false;
    bool hasCheck = false;

    bool operator==(const Transfer&) const = default;
    explicit operator bool() const { return hasBeat || hasCheck; }
};

} // namespace

SimProcess TransferVerifier::operator()() const {
    const CmdStageHandles cmd(core.cmd);
    const sim::SigHandle inBeat = simu(core.inFrame.valid), inReady = simu(core.inReady);
    const sim::SigHandle outBeat = simu(core.outFrame.valid), outResult = simu(core.result.valid);
    const sim::SigHandle outReady = simu(core.outReady);

    std::queue<Transfer> underWay;
    uint64_t silentCycles = 0;
    while (true) {
        const Transfer in{inBeat.value() == 1, cmd.valid.value() && cmd.opcode.value() == OpUpdate.value()};
        const bool refused = (in || cmd.valid.value()) && !inReady.value();
        if (in && !refused)
            underWay.push(in);

        if (outReady.value()) {
            if (const Transfer out{outBeat.value() == 1, outResult.value() == 1}) {
                if (underWay.empty() || out != underWay.front())
                    co_return failures.expect(false, "beats and results leave the core as they came in");
                underWay.pop();
                silentCycles = 0;
            } else if (underWay.empty() && !refused) {
                silentCycles = 0;
            } else if (++silentCycles > core.latency + MAX_ADAPTER_CYCLES) {
                co_return failures.expect(false, "the core answers in time");
            }
        }
        co_await onClk(core.clock);
    }
}

} // namespace vigil
