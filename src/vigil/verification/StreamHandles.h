#pragma once

#include "tsvl/frontend/SimSigHandle.h"
#include "vigil/CmdStage.h"
#include "vigil/FrameStream.h"

#include <optional>

/// Handles on the signals of a stream, which a process takes once, when it starts.
namespace vigil {

struct CmdStageHandles {
    explicit CmdStageHandles(const CmdStage& cmd);

    /// Not valid, and all else undefined.
    void driveIdle() const;

    tsvl::sim::SigHandle valid, opcode, connectionIndex, sequenceNumber, windowSize;
};

struct FrameStreamHandles {
    explicit FrameStreamHandles(const FrameStream& stream);

    /// Not valid, and all else undefined.
    void driveIdle() const;

    tsvl::sim::SigHandle valid, startofpacket, endofpacket, data, empty;
};

/// A stream without a ready signal is always ready.
class ReadyHandle {
public:
    explicit ReadyHandle(const std::optional<tsvl::Bit>& ready);

    [[nodiscard]] bool isReady() const { return !m_handle || m_handle->value(); }

private:
    std::optional<tsvl::sim::SigHandle> m_handle;
};

} // namespace vigil
