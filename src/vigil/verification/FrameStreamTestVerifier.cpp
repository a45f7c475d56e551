/*
 * Rebuilds packets from the beats that are transferred on a stream and compares each with the
 * front of a queue of expected packets. The process collects bits through appendBeat() until a
 * beat ends the packet, then checkPacket() compares them and removes the expectation. Packets must
 * therefore be pushed in the order in which they arrive.
 */
#include "vigil/verification/FrameStreamTestVerifier.h"

#include "vigil/verification/FailureLog.h"
#include "vigil/verification/StreamHandles.h"

#include <algorithm>

namespace vigil {

using namespace tsvl;

SimProcess FrameStreamTestVerifier::operator()() {
    const FrameStreamHandles stream(m_stream);
    const sim::SigHandle ready = simu(m_ready);
    sim::BitVectorState data;
    bool inPacket = false;

    while (true) {
        bool packetEnds = false;
        // A beat counts only in a cycle with both valid and ready, so a beat that is held back is
        // not collected twice.
        if (stream.valid.value() && ready.value()) {
            if (!inPacket)
                m_failures.expect(stream.startofpacket.value() == 1, "simu(m_stream.startofpacket) == 1");
            appendBeat(stream, data);
            packetEnds = stream.endofpacket.value() == 1;
            inPacket = !packetEnds;
        }
        co_await onClk(m_clock);

        // The comparison waits for the clock edge, so an expected packet may still be pushed in
        // the cycle of its last beat.
        if (packetEnds) {
            checkPacket(data);
            data.resize(0);
        }
    }
}

void FrameStreamTestVerifier::appendBeat(const FrameStreamHandles& stream, sim::BitVectorState& data) {
    const sim::BitVectorState beat = stream.data.eval();
    // A beat that claims more empty symbols than it has adds nothing, and so fails the comparison.
    const size_t emptyBits = std::min<size_t>(beat.size(), stream.empty.value() * m_stream.symbolWidth.bits());
    // A 32-bit beat with 8-bit symbols and an `empty` of 2 adds its lower 16 bits.
    const size_t numBits = beat.size() - emptyBits;

    data.resize(data.size() + numBits);
    data.copyRange(data.size() - numBits, beat, 0, numBits);
}

void FrameStreamTestVerifier::checkPacket(const sim::BitVectorState& data) {
    TSVL_CHECK(!m_expectedFrames.empty());
    const Packet& packet = m_expectedFrames.front();
    const sim::BitVectorState expected = sim::createDefaultBitVectorState(packet.size(), packet.data());
    m_failures.expect(expected == data, "expected == data");
    m_expectedFrames.pop_front();
}

} // namespace vigil
