/*
 * Queues commands for the core and plays them onto the command pins as a simulation process.
 * Random updates are made from the highest number remembered for each connection, so they fall
 * near the edge of its window.
 */
#include "vigil/verification/AntiReplayFuzzer.h"

#include "vigil/verification/StreamHandles.h"

#include <algorithm>

namespace vigil {

using namespace tsvl;

namespace {

// Stops at 0 and at the largest 64 bit number instead of wrapping: 3 with a step of -5 gives 0.
uint64_t addSaturating(uint64_t number, int64_t step) {
    if (step < 0)
        return number - std::min(number, uint64_t(-step));
    return number + std::min(UINT64_MAX - number, uint64_t(step));
}

void drive(const CmdStageHandles& pins, const DavuRaviraVevoModel::Cmd& cmd) {
    pins.valid = 1;
    pins.opcode = cmd.opcode;
    if (cmd.opcode == OpSetWindowSize.value())
        pins.windowSize = cmd.windowSize;
    else
        pins.connectionIndex = cmd.connectionIndex;
    if (cmd.opcode == OpUpdate.value() || cmd.opcode == OpSetSeqNr.value())
        pins.sequenceNumber = cmd.sequenceNumber;
}

} // namespace

AntiReplayFuzzer::AntiReplayFuzzer(const Clock& clock, const CmdStage& cmd) : m_clock(clock), m_cmd(cmd) {}

void AntiReplayFuzzer::setActive(uint64_t connection, bool active) {
    m_cmdQueue.push({.opcode = (active ? OpActivate : OpDeactivate).value(), .connectionIndex = connection});
}

void AntiReplayFuzzer::update(uint64_t connection, uint64_t sequenceNumber) {
    m_cmdQueue.push({.opcode = OpUpdate.value(), .connectionIndex = connection, .sequenceNumber = sequenceNumber});
}

void AntiReplayFuzzer::setWindowSize(uint64_t size) {
    m_cmdQueue.push({.opcode = OpSetWindowSize.value(), .windowSize = size});
}

void AntiReplayFuzzer::setSeqNr(uint64_t connection, uint64_t sequenceNumber, bool remember) {
    m_cmdQueue.push({.opcode = OpSetSeqNr.value(), .connectionIndex = connection, .sequenceNumber = sequenceNumber});
    if (remember)
        m_lastSequenceNumber[connection] = sequenceNumber;
}

void AntiReplayFuzzer::initializeConnection(uint64_t connection) {
    setSeqNr(connection, 0, /*remember=*/true);
    setActive(connection, true);
}

void AntiReplayFuzzer::randomUpdate() {
    const uint64_t connection = m_rng() & m_connectionMask;
    // The signed shift keeps the top `m_deltaShift` bits: 8 shifts by 24 and gives -128 to 127,
    // while 1 gives only -1 or 0. The mask keeps the shift count below 32.
    const int32_t step = int32_t(m_rng()) >> ((32 - m_deltaShift) & 31);

    uint64_t& last = m_lastSequenceNumber[connection];
    const uint64_t sequenceNumber = addSaturating(last, step);
    // A step back leaves the highest number as it was. A connection not seen before starts from 0.
    last = std::max(last, sequenceNumber);
    update(connection, sequenceNumber);
}

SimProcess AntiReplayFuzzer::operator()() {
    const CmdStageHandles pins(m_cmd);
    const ReadyHandle ready(m_ready);

    while (true) {
        // Clears the fields of the previous command. No clock passes between this and the next
        // drive() if a command is waiting, so commands can follow each other without a gap.
        pins.driveIdle();
        while (m_cmdQueue.empty())
            co_await onClk(m_clock);

        drive(pins, m_cmdQueue.front());
        m_cmdQueue.pop();
        while (!ready.isReady())
            co_await onClk(m_clock);
        // The command must still be on the pins at the clock edge that ends the cycle in which
        // `ready` was seen.
        co_await onClk(m_clock);
    }
}

} // namespace vigil
