/*
 * Plays a fixed sequence of packets and commands in three annotated steps: setting up two
 * connections, checking a replay, and changing the configuration between checks. Packets go
 * through the driver's queue and commands through the fuzzer's, while the script itself only sets
 * the idle levels and waits. Each step is a Step object, which writes the caption, opens the
 * annotation and counts results; the last two steps wait for their three results before they end.
 */
#include "vigil/verification/DemonstrationScript.h"

#include "tsvl/frontend/SimSigHandle.h"
#include "tsvl/simulation/Simulator.h"
#include "vigil/PacketIFCore.h"
#include "vigil/verification/AntiReplayFuzzer.h"
#include "vigil/verification/DemonstrationScenario.h"
#include "vigil/verification/FrameStreamTestDriver.h"

#include <ostream>

namespace vigil {

using namespace tsvl;

namespace {

// The driver sends each word as one beat and cuts it to the width of the stream.
constexpr std::array<uint64_t, 3> LONG_PACKET{0xcadde, 0xbeef, 0x1337};
constexpr std::array<uint64_t, 1> SHORT_PACKET{0xcadde};
constexpr std::array<uint64_t, 1> REPLAYED_PACKET{0xcaffe};
constexpr std::array<uint64_t, 1> UNRELATED_PACKET{0x1234};
// Both steps with checks send three: the update step two for the repeated long packet and one for
// the short one, the last step one before the change and two after it.
constexpr size_t RESULTS_PER_STEP = 3;

/// One annotated step. It counts the results of all its cycles, as a short pipeline answers the first command before
/// the last is sent.
class Step {
public:
    // The same description goes to the caption stream and into the waveform annotation, so the two
    // cannot differ.
    Step(const PacketIFCore& core, const char* id, const std::string& description, std::ostream& caption)
        : m_core(core), m_id(id) {
        caption << description;
        simAnnotationStart(m_id, description);
    }

    // Samples the result before it waits, so each cycle counts once. A wait in a step that
    // bypassed this method could miss a result, and the loop on hasAllResults() might then never
    // end.
    [[nodiscard]] sim::WaitClock nextCycle() {
        m_numResults += simu(m_core.result.valid).value();
        return onClk(m_core.clock);
    }

    [[nodiscard]] bool hasAllResults() const { return m_numResults >= RESULTS_PER_STEP; }

    void end() const { simAnnotationEnd(m_id); }

private:
    const PacketIFCore& m_core;
    const char* m_id;
    size_t m_numResults = 0;
};

} // namespace

SimProcess DemonstrationScript::operator()() const {
    const DemonstrationScenario scenario(core);
    // Gives the valid pins a defined idle level before the first clock edge.
    simu(core.inFrame.valid) = 0;
    simu(core.cmd.valid) = 0;
    simu(core.outReady) = 1;
    co_await onClk(core.clock);

    Step initialization(core, INITIALIZATION_ANNOTATION, scenario.describeInitialization(), captions.initialization);
    co_await initialization.nextCycle();
    fuzzer.setWindowSize(scenario.windowSize);
    fuzzer.initializeConnection(0);
    fuzzer.initializeConnection(scenario.secondConnection);
    while (!fuzzer.isQueueEmpty())
        co_await initialization.nextCycle();
    co_await initialization.nextCycle();
    initialization.end();

    Step update(core, UPDATE_ANNOTATION, scenario.describeUpdate(), captions.update);
    co_await update.nextCycle();
    // A round takes three cycles, as many as the packet has beats, and queues its check two cycles
    // after the packet. The second round repeats both, which makes its check the replay.
    for (size_t round = 0; round < 2; ++round) {
        driver.pushWords(LONG_PACKET);
        co_await update.nextCycle();
        co_await update.nextCycle();
        fuzzer.update(0, scenario.replayedNumber);
        co_await update.nextCycle();
    }
    // The index has wrapped to a connection that is active, so without this command the check
    // would not answer that checking is disabled.
    if (scenario.disabled.needsDeactivation) {
        fuzzer.setActive(scenario.disabled.index, false);
        co_await update.nextCycle();
    }
    driver.pushWords(SHORT_PACKET);
    fuzzer.update(scenario.disabled.index, scenario.uncheckedNumber);
    while (!update.hasAllResults())
        co_await update.nextCycle();
    co_await update.nextCycle();
    update.end();

    Step change(core, CONFIG_CHANGE_ANNOTATION, scenario.describeConfigChange(), captions.updateWithConfigChange);
    const uint64_t connection = scenario.enabledLater.index;
    const auto sendReplayedPacket = [&] {
        driver.pushWords(REPLAYED_PACKET);
        fuzzer.update(connection, 1);
    };
    co_await change.nextCycle();
    if (scenario.enabledLater.needsDeactivation) {
        fuzzer.setActive(connection, false);
        co_await change.nextCycle();
    }
    sendReplayedPacket();
    co_await change.nextCycle();
    // The connection is still inactive here. Its number must be 0 before the activation below, so
    // that number 1 is new for the first check and a replay for the second.
    fuzzer.setSeqNr(connection, 0, /*remember=*/true);
    co_await change.nextCycle();
    fuzzer.setActive(connection, true);
    driver.pushWords(UNRELATED_PACKET);
    sendReplayedPacket();
    sendReplayedPacket();
    while (!change.hasAllResults())
        co_await change.nextCycle();
    co_await change.nextCycle();
    change.end();

    // The packet driver's process never returns, so the simulation has to be stopped explicitly.
    simulator.abort();
}

} // namespace vigil
