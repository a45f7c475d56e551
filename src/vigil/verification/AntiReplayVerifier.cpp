/*
 * Watches the command and result pins during simulation and compares each result of the core with
 * that of a reference model. Accepted commands wait in a queue until a result appears; only then
 * does the model execute them, so the core's latency does not matter, only the order of its
 * results. The codes expected along the way are counted, which lets a test demand at the end that
 * each kind of result has occurred often enough.
 */
#include "vigil/verification/AntiReplayVerifier.h"

#include "tsvl/frontend/Pin.h"
#include "tsvl/utils/Exceptions.h"
#include "vigil/verification/FailureLog.h"
#include "vigil/verification/StreamHandles.h"

#include <ostream>

namespace vigil {

using namespace tsvl;

AntiReplayVerifier::AntiReplayVerifier(const Clock& clock, const CmdStage& cmd, const AntiReplayResult& out,
                                       uint64_t physicalWindowSize, bool createPins, FailureLog& failures)
    : m_clock(clock), m_cmd(cmd), m_out(out), m_model(physicalWindowSize, physicalWindowSize), m_failures(failures) {
    if (createPins) {
        // These are input pins because the simulation drives them, with the model's verdict in
        // checkResult().
        m_verifyCode.emplace(InputPins(RESULT_WIDTH).setName("verify_code"));
        m_verifyOk.emplace(InputPin().setName("verify_ok"));
    }
}

AntiReplayVerifier::AntiReplayVerifier(const Clock& clock, const CmdStage& cmd, const Valid<BVec>& out,
                                       uint64_t physicalWindowSize, bool createPins, FailureLog& failures)
    : AntiReplayVerifier(clock, cmd, AntiReplayResult{out.valid, out.data}, physicalWindowSize, createPins, failures) {}

void AntiReplayVerifier::setReady(const Bit& cmdReady, const Bit& outReady) {
    m_cmdReady.emplace(cmdReady);
    m_outReady.emplace(outReady);
}

void AntiReplayVerifier::setWindowSizes(uint64_t physicalWindowSize, uint64_t virtualWindowSize) {
    m_model.setWindowSizes(physicalWindowSize, virtualWindowSize);
}

SimProcess AntiReplayVerifier::operator()() {
    const CmdStageHandles cmd(m_cmd);
    const ReadyHandle cmdReady(m_cmdReady);
    const sim::SigHandle outValid = simu(m_out.valid);
    const ReadyHandle outReady(m_outReady);

    while (true) {
        // A command counts only in a cycle with both valid and ready, so one held on the pins is
        // taken once. Commands come before results, so that a result in the same cycle as its
        // command finds it in the queue.
        if (cmd.valid.value() && cmdReady.isReady())
            accept(
                {cmd.opcode.value(), cmd.connectionIndex.value(), cmd.sequenceNumber.value(), cmd.windowSize.value()});
        if (outValid.value() && outReady.isReady())
            checkResult(nextExpectedCode());
        co_await onClk(m_clock);
    }
}

void AntiReplayVerifier::accept(const DavuRaviraVevoModel::Cmd& cmd) {
    // A core without a virtual window ignores this command, which the model would take for a size of 0.
    if (cmd.opcode != OpSetWindowSize.value() || m_cmd.windowSize.size() != 0)
        m_cmdQueue.push(cmd);
}

// Runs the model through the queue up to and including the first command that has a result. Those
// before it still change the model's state, for example a new sequence number that later updates
// are judged by.
uint64_t AntiReplayVerifier::nextExpectedCode() {
    DavuRaviraVevoModel::Result result;
    for (; !result.hasResult && !m_cmdQueue.empty(); m_cmdQueue.pop())
        result = m_model.execute(m_cmdQueue.front());

    const bool processed = result.hasResult;
    // Fails if the queue runs out first, which means the core gave a result that no accepted
    // command accounts for.
    TSVL_CHECK(processed);
    return result.code;
}

void AntiReplayVerifier::checkResult(uint64_t value) {
    // Counts the model's code, not the core's, so coverage tells what the stimuli called for.
    ++m_returnCodeHistorgram.at(value);

    const sim::SigHandle code = simu(m_out.code);
    const uint64_t outCode = code.value();
    m_failures.expect(code.allDefined(), "simu(m_out.code).defined() == 7");
    m_failures.expect(value == outCode, "value == outCode");

    if (m_verifyCode)
        simu(*m_verifyCode) = value;
    if (m_verifyOk)
        simu(*m_verifyOk) = value == outCode;
}

void AntiReplayVerifier::checkAllReturnCodesCovered(uint64_t minOccurances) const {
    for (const Encoding& result :
         {FailBelowWindow, PassInVirtualWindow, PassAboveWindow, FailReplay, PassCheckDisabled}) {
        const uint64_t code = result.value();
        // The explanation is written before the check below, which names neither the code nor its
        // count.
        if (m_returnCodeHistorgram[code] < minOccurances)
            m_failures.getStream() << "The opcode " << code << " only occured " << m_returnCodeHistorgram[code]
                                   << " times but we would like to see it at least " << minOccurances
                                   << " to be confident about the test.\n";
        TSVL_CHECK(m_returnCodeHistorgram[code] >= minOccurances);
    }
}

} // namespace vigil
