/*
 * Takes simulation handles on the signals of command and frame streams, and lets processes put a
 * stream into its idle state through one shared helper.
 */
#include "vigil/verification/StreamHandles.h"

namespace vigil {

using tsvl::simu;

namespace {

void idle(const tsvl::sim::SigHandle& valid, std::initializer_list<tsvl::sim::SigHandle> payload) {
    // Assigning to the const handle writes the signal, not the handle.
    valid = 0;
    // An undefined payload exposes logic that reads it without valid, where a stale value would
    // hide it.
    for (const tsvl::sim::SigHandle& field : payload)
        field.invalidate();
}

} // namespace

CmdStageHandles::CmdStageHandles(const CmdStage& cmd)
    : valid(simu(cmd.valid)), opcode(simu(cmd.opcode)), connectionIndex(simu(cmd.connectionIndex)),
      sequenceNumber(simu(cmd.sequenceNumber)), windowSize(simu(cmd.windowSize)) {}

void CmdStageHandles::driveIdle() const {
    idle(valid, {opcode, connectionIndex, sequenceNumber, windowSize});
}

FrameStreamHandles::FrameStreamHandles(const FrameStream& stream)
    : valid(simu(stream.valid)), startofpacket(simu(stream.startofpacket)), endofpacket(simu(stream.endofpacket)),
      data(simu(stream.data)), empty(simu(stream.empty)) {}

void FrameStreamHandles::driveIdle() const {
    idle(valid, {startofpacket, endofpacket, data, empty});
}

// Without a signal m_handle stays empty, which isReady takes as ready.
ReadyHandle::ReadyHandle(const std::optional<tsvl::Bit>& ready) {
    if (ready)
        m_handle.emplace(simu(*ready));
}

} // namespace vigil
