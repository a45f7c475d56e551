#pragma once

#include "tsvl/state/BitVectorState.h"
#include "tsvl/state/SimulationProcess.h"
#include "vigil/verification/FrameStreamTestProcess.h"

#include <deque>

namespace vigil {

class FailureLog;
struct FrameStreamHandles;

/// A simulation process that compares the data of each packet on a stream with the next expected one. A packet that
/// nobody expects is an internal error.
class FrameStreamTestVerifier : FrameStreamTestProcess {
public:
    FrameStreamTestVerifier(const tsvl::Clock& clock, const FrameStream& stream, const tsvl::Bit& ready,
                            FailureLog& failures)
        : FrameStreamTestProcess(clock, stream, ready), m_failures(failures) {}

    void push(Packet expected) { m_expectedFrames.push_back(std::move(expected)); }

    tsvl::SimProcess operator()();

private:
    void appendBeat(const FrameStreamHandles& stream, tsvl::sim::BitVectorState& data);
    void checkPacket(const tsvl::sim::BitVectorState& data);

    std::deque<Packet> m_expectedFrames;
    FailureLog& m_failures;
};

} // namespace vigil
