/*
 * Turns byte packets into beats on a stream with a ready signal. The push methods fill a queue and
 * end in push(), which checks the size; the process takes packets from the front and drives them
 * beat by beat through driveBeat().
 */
#include "vigil/verification/FrameStreamTestDriver.h"

#include "tsvl/state/BitVectorState.h"
#include "vigil/verification/StreamHandles.h"

#include <algorithm>

namespace vigil {

using namespace tsvl;

const Packet& FrameStreamTestDriver::push(Packet data) {
    if (data.size() % bytesPerSymbol() != 0)
        utils::throwInternalError(__FILE__, __LINE__, "data.size() % m_stream.symbolWidth.bytes() == 0");
    return m_frames.emplace_back(std::move(data));
}

const Packet& FrameStreamTestDriver::pushWords(std::span<const uint64_t> words) {
    Packet data;
    // The lowest byte comes first: with two bytes per beat, 0xcadde becomes the bytes de and ad,
    // and the rest is dropped. In beats of more than eight bytes the shifted word has run out and
    // yields zeros.
    for (uint64_t word : words)
        for (size_t byte = 0; byte < bytesPerBeat(); ++byte, word >>= 8)
            data.push_back(uint8_t(word));
    return push(std::move(data));
}

const Packet& FrameStreamTestDriver::pushRandom(std::mt19937& rng, size_t maxBytes) {
    if (maxBytes == 0)
        maxBytes = 3 * bytesPerBeat();

    // Evaluated from left to right. With 4-byte symbols and a maximum of 10 bytes, the remainder
    // is 0 to 9 and the quotient 0 to 2, which gives one to three symbols, thus up to 12 bytes.
    const size_t numSymbols = 1 + rng() % maxBytes / bytesPerSymbol();
    Packet data(numSymbols * bytesPerSymbol());
    std::ranges::generate(data, [&] { return uint8_t(rng()); });
    return push(std::move(data));
}

const Packet& FrameStreamTestDriver::pushRandom() {
    std::mt19937 rng(std::random_device{}());
    return pushRandom(rng);
}

void FrameStreamTestDriver::pushRandomPackets(size_t count, uint32_t seed) {
    std::mt19937 rng(seed);
    while (count-- > 0)
        pushRandom(rng);
}

SimProcess FrameStreamTestDriver::operator()() {
    const FrameStreamHandles stream(m_stream);
    const sim::SigHandle ready = simu(m_ready);

    while (true) {
        // If another packet is waiting, its first beat overwrites the idle level before any clock
        // wait, so no gap appears.
        stream.driveIdle();
        while (m_frames.empty())
            co_await onClk(m_clock);

        const Packet packet = std::move(m_frames.front());
        m_frames.pop_front();
        for (size_t offset = 0; offset < packet.size(); offset += bytesPerBeat()) {
            driveBeat(stream, packet, offset);
            // The beat stays unchanged while ready is 0. Once ready is 1, the wait below lets the
            // clock edge take the beat before the next one replaces it.
            while (!ready.value())
                co_await onClk(m_clock);
            co_await onClk(m_clock);
        }
    }
}

void FrameStreamTestDriver::driveBeat(const FrameStreamHandles& stream, const Packet& packet, size_t offset) const {
    // Only the last beat can be partial. With 4-byte beats and 1-byte symbols, a packet of 6 bytes
    // ends with 2 bytes at offset 4, and `empty` is 2.
    const size_t numBytes = std::min(bytesPerBeat(), packet.size() - offset);
    sim::BitVectorState data = sim::createDefaultBitVectorState(numBytes, &packet[offset]);
    data.resize(m_stream.data.size());

    stream.valid = 1;
    stream.startofpacket = offset == 0;
    stream.endofpacket = offset + numBytes == packet.size();
    stream.data = data;
    stream.empty = (bytesPerBeat() - numBytes) / bytesPerSymbol();
}

} // namespace vigil
