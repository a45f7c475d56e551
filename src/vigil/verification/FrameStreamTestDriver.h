#pragma once

#include "tsvl/state/SimulationProcess.h"
#include "vigil/verification/FrameStreamTestProcess.h"

#include <deque>
#include <random>
#include <span>

namespace vigil {

struct FrameStreamHandles;

/// A simulation process that sends the queued packets back to back. It never drives channel, error or user data.
class FrameStreamTestDriver : FrameStreamTestProcess {
public:
    FrameStreamTestDriver(const tsvl::Clock& clock, const FrameStream& stream, const tsvl::Bit& ready)
        : FrameStreamTestProcess(clock, stream, ready) {}

    /// Each returns the queued packet, which is valid until its first beat is sent. It must consist of whole symbols.
    const Packet& push(Packet data);
    /// One beat for each word, cut or zero-extended to the width of the stream.
    const Packet& pushWords(std::span<const uint64_t> words);
    /// Of at most `maxBytes`, rounded up to whole symbols; 0 stands for three beats.
    const Packet& pushRandom(std::mt19937& rng, size_t maxBytes = 0);
    const Packet& pushRandom();
    void pushRandomPackets(size_t count, uint32_t seed);

    /// The packet that is being sent has left the queue.
    [[nodiscard]] bool isQueueEmpty() const { return m_frames.empty(); }

    tsvl::SimProcess operator()();

private:
    void driveBeat(const FrameStreamHandles& stream, const Packet& packet, size_t offset) const;

    std::deque<Packet> m_frames;
};

} // namespace vigil
