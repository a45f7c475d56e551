#pragma once

#include "tsvl/frontend/Clock.h"
#include "vigil/FrameStream.h"

#include <cstdint>
#include <vector>

namespace vigil {

/// Its first byte travels in the lowest bits of the first beat.
using Packet = std::vector<uint8_t>;

/// What the processes at the two ends of a packet stream share.
class FrameStreamTestProcess {
protected:
    /// A design error unless the stream's symbols are whole bytes.
    FrameStreamTestProcess(const tsvl::Clock& clock, const FrameStream& stream, const tsvl::Bit& ready);

    [[nodiscard]] size_t bytesPerSymbol() const { return m_stream.symbolWidth.bits() / 8; }
    [[nodiscard]] size_t bytesPerBeat() const { return m_stream.data.size() / 8; }

    tsvl::Clock m_clock;
    FrameStream m_stream;
    tsvl::Bit m_ready;
};

} // namespace vigil
