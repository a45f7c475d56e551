#pragma once

#include "tsvl/frontend/Clock.h"
#include "tsvl/state/SimulationProcess.h"
#include "vigil/CmdStage.h"
#include "vigil/verification/DavuRaviraVevoModel.h"

#include <map>
#include <optional>
#include <queue>
#include <random>

namespace vigil {

/// A simulation process that puts the commands which scripts queue on the command pins, one a cycle. Fields that a
/// command does not use stay undefined.
class AntiReplayFuzzer {
public:
    AntiReplayFuzzer(const tsvl::Clock& clock, const CmdStage& cmd);

    /// From now on a command stays on the pins until `ready` is 1.
    void setReady(const tsvl::Bit& ready) { m_ready.emplace(ready); }
    /// The bits that a random connection index may have.
    void setConnectionMask(uint64_t mask) { m_connectionMask = mask; }
    /// The significant bits of the signed step from a connection's highest number to a random one.
    void setDeltaShift(int bits) { m_deltaShift = bits; }

    void setActive(uint64_t connection, bool active);
    void update(uint64_t connection, uint64_t sequenceNumber);
    /// Only before the connections get their numbers: every command writes a first-stage word back, and a write to an
    /// undefined address makes the whole memory undefined in simulation.
    void setWindowSize(uint64_t size);
    /// With `remember`, the connection's random numbers go on from this one.
    void setSeqNr(uint64_t connection, uint64_t sequenceNumber, bool remember);
    /// Sets the connection's number to 0 and activates it.
    void initializeConnection(uint64_t connection);
    void randomUpdate();

    /// The command that is on the pins has left the queue.
    [[nodiscard]] bool isQueueEmpty() const { return m_cmdQueue.empty(); }

    tsvl::SimProcess operator()();

private:
    std::mt19937 m_rng{18055};
    uint64_t m_connectionMask = 0;
    int m_deltaShift = 1;
    std::map<uint64_t, uint64_t> m_lastSequenceNumber;
    std::queue<DavuRaviraVevoModel::Cmd> m_cmdQueue;
    tsvl::Clock m_clock;
    CmdStage m_cmd;
    std::optional<tsvl::Bit> m_ready;
};

} // namespace vigil
