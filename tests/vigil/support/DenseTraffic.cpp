/*
 * Drives random commands and beats into a core cycle by cycle and compares what comes out with a
 * model. An input that the core takes goes through accept, which updates the model and the state
 * kept per connection, and is queued in m_expected if an output must follow. Each output cycle is
 * checked against the front of that queue. The state per connection steers later commands towards
 * the edges of the window. The first problem is kept and ends the run.
 */
#include "vigil/support/DenseTraffic.h"

#include "tsvl/frontend/SimSigHandle.h"
#include "tsvl/state/support/StateText.h"

#include <algorithm>

namespace tsvl::test {

using namespace vigil;

namespace {

uint64_t maskOf(const BVec& signal) {
    return utils::bitMask(signal.size());
}

// Fields of zero width are left out. Input and output are listed in the same order, so beats can
// be compared entry by entry.
std::vector<sim::SigHandle> payloadOf(const FrameStream& stream) {
    std::vector<sim::SigHandle> handles;
    for (const ElementarySignal* field :
         std::initializer_list<const ElementarySignal*>{&stream.channel, &stream.data, &stream.error, &stream.empty,
                                                        &stream.startofpacket, &stream.endofpacket, &stream.userdata})
        if (field->width() != 0)
            handles.push_back(simu(*field));
    return handles;
}

} // namespace

DenseTraffic::DenseTraffic(const PacketIFCore& core, uint32_t seed, size_t numCycles)
    : m_core(core), m_numCycles(numCycles), m_rng(seed),
      m_model(core.settings.windowSize(), core.settings.windowSize()), m_virtualWindowSize(core.settings.windowSize()) {
    // Neighbours in the lowest and in the highest address bit.
    const uint64_t last = maskOf(core.cmd.connectionIndex);
    // The set drops duplicates for narrow indexes: 6 bits give 0, 1, 31 and 63, no bits give just
    // 0.
    for (const uint64_t index : std::set<uint64_t>{0, last & 1, last / 2, last})
        m_connections.push_back({index});
}

size_t DenseTraffic::getTotalCycles() const {
    // The cycles after m_numCycles drive nothing valid and keep the output ready, so that the core
    // drains; a latency of 5 gives 48 of them.
    return m_numCycles + 8 * m_core.latency + 8;
}

std::string DenseTraffic::getProblem() const {
    if (!m_problem.empty())
        return m_problem;
    if (m_cycle < m_numCycles)
        return "the run ended early";
    return m_expected.empty() ? "" : "the input of cycle " + std::to_string(m_expected.front().cycle) + " is lost";
}

SimProcess DenseTraffic::operator()() {
    for (; m_problem.empty() && m_cycle < getTotalCycles(); ++m_cycle) {
        const bool busy = m_cycle < m_numCycles;
        // Ready is set before driveInputs reads in_ready, and inputs are queued before
        // checkOutputs looks for them, so an answer within the same cycle is matched too.
        const bool outReady = !busy || makeOutReady();
        simu(m_core.outReady) = outReady;
        driveInputs(busy);
        if (outReady)
            checkOutputs();
        co_await onClk(m_core.clock);
    }
}

bool DenseTraffic::namesConnection(const Cmd& cmd) {
    return cmd.opcode == OpUpdate.value() || cmd.opcode == OpSetSeqNr.value() || cmd.opcode == OpActivate.value() ||
           cmd.opcode == OpDeactivate.value();
}

uint64_t DenseTraffic::pick(std::initializer_list<uint64_t> values) {
    return values.begin()[m_rng() % values.size()];
}

bool DenseTraffic::makeOutReady() {
    // Now and then for so long that both FIFOs fill up; in every fourth stretch also for single cycles.
    if (m_stallCycles == 0 && chance(40 * m_core.latency))
        m_stallCycles = 8 * m_core.latency;
    // With a latency of 5 this holds ready low for 39 cycles and raises it in the 40th.
    if (m_stallCycles > 0)
        return --m_stallCycles == 0;
    return m_cycle / 100 % 4 != 3 || chance(2);
}

DenseTraffic::Cmd DenseTraffic::makeCommand() {
    if (chance(5))
        m_currentConnection = m_rng() % m_connections.size();
    const Connection& connection = m_connections[m_currentConnection];
    const uint64_t window = m_core.settings.windowSize();

    Cmd cmd{OpUpdate.value(), connection.index, makeSequenceNumber(connection), m_rng()};
    // A connection is activated only once it has a sequence number, since the model throws at a
    // check on an active one without.
    if (!connection.active && chance(3) && connection.initialized) {
        cmd.opcode = OpActivate.value();
    } else if (chance(connection.initialized ? 30 : 2)) {
        cmd.opcode = OpSetSeqNr.value();
        // The negated draw lies just below 2^64 and, once masked, just below the top of the
        // number's range.
        cmd.sequenceNumber = pick({0, m_rng(), m_rng() << 16, -(m_rng() % (4 * window)), cmd.sequenceNumber});
    } else if (m_cycle > m_numCycles / 8 && chance(25)) {
        // Not from the start, so that the size which the reset leaves is put to the test as well.
        cmd.opcode = OpSetWindowSize.value();
        cmd.windowSize =
            pick({0, 1, m_rng() % window, window - 1, window, window + 1, 2 * window, m_rng(), UINT64_MAX});
    } else if (chance(15)) {
        // Listed twice, OpDeactivate comes up in two of five draws; accept passes over 4, 6 and 7.
        cmd.opcode = pick({OpDeactivate.value(), OpDeactivate.value(), 4, 6, 7});
    }
    // Cut to the width of the ports, so that the model gets the same values as the core.
    cmd.sequenceNumber &= maskOf(m_core.cmd.sequenceNumber);
    cmd.windowSize &= maskOf(m_core.cmd.windowSize);
    return cmd;
}

uint64_t DenseTraffic::makeSequenceNumber(const Connection& connection) {
    if (chance(8))
        return connection.previous;
    // UINT64_MAX adds as minus one, so a distance of 56 is also tried as 55 and 57. A number that
    // falls below zero wraps and is masked by makeCommand.
    const uint64_t distance = makeDistance(connection.highest) + pick({0, 0, 1, UINT64_MAX});
    return chance(4) ? connection.highest + distance : connection.highest - distance;
}

uint64_t DenseTraffic::makeDistance(uint64_t highest) {
    const uint64_t window = m_core.settings.windowSize();
    const uint64_t word = m_core.settings.memory_word_width.bits();
    const uint64_t words = word * (m_rng() % m_core.settings.windowStorageWords());
    if (chance(20))
        return uint64_t{1} << m_rng() % m_core.cmd.sequenceNumber.size();
    // With highest 100 and words of 8, highest % word is 4 and leads down to 96, where a word
    // begins. Further entries aim at other word starts and at the edges of both windows.
    return pick({1, m_rng() % 4, m_rng() % 8, m_rng() % window, word, words, highest % word, word - highest % word,
                 words + highest % word, window, window + word, m_virtualWindowSize % (4 * window)});
}

void DenseTraffic::driveInputs(bool busy) {
    // Made in idle cycles too, so that the fields change while valid is low. A command that the
    // core does not take is dropped, not repeated.
    const Cmd cmd = makeCommand();
    const bool cmdValid = busy && !chance(12);
    simu(m_core.cmd.valid) = cmdValid;
    simu(m_core.cmd.opcode) = cmd.opcode;
    simu(m_core.cmd.connectionIndex) = cmd.connectionIndex;
    // As in the generator's own simulations; a core that used the index would then lose what it knows.
    if (!namesConnection(cmd))
        simu(m_core.cmd.connectionIndex).invalidate();
    simu(m_core.cmd.sequenceNumber) = cmd.sequenceNumber;
    simu(m_core.cmd.windowSize) = cmd.windowSize;

    const bool beatValid = busy && !chance(3);
    simu(m_core.inFrame.valid) = beatValid;
    const Beat beat = driveNoise(m_core.inFrame);

    if (!readDefined(m_core.inReady, "in_ready"))
        return;
    // The model moves on only when valid and ready meet. A command without a result and without a
    // beat beside it queues nothing.
    const std::optional<uint64_t> code = cmdValid ? accept(cmd) : std::nullopt;
    if (beatValid || code)
        m_expected.push_back({m_cycle, beatValid ? std::optional(beat) : std::nullopt, code});
}

DenseTraffic::Beat DenseTraffic::driveNoise(const FrameStream& stream) {
    Beat beat;
    for (const sim::SigHandle& field : payloadOf(stream)) {
        std::vector<uint64_t> noise(field.getWidth() / 64 + 1);
        // Passed by reference, as a copied generator would repeat the same noise.
        std::ranges::generate(noise, std::ref(m_rng));
        field = beat.emplace_back(
            sim::createDefaultBitVectorState(8 * noise.size(), noise.data()).extract(0, field.getWidth()));
    }
    return beat;
}

std::optional<uint64_t> DenseTraffic::accept(const Cmd& cmd) {
    Connection& connection = m_connections[m_currentConnection];
    switch (cmd.opcode) {
    case OpUpdate.value():
        connection.previous = cmd.sequenceNumber;
        if (connection.active)
            connection.highest = std::max(connection.highest, cmd.sequenceNumber);
        return m_model.execute(cmd).code;
    case OpSetSeqNr.value():
        connection.initialized = true;
        connection.highest = cmd.sequenceNumber;
        break;
    case OpActivate.value(): connection.active = true; break;
    case OpDeactivate.value(): connection.active = false; break;
    case OpSetWindowSize.value():
        // Such a command has no port to carry a size, so the model is not told.
        if (m_core.cmd.windowSize.size() == 0)
            return std::nullopt;
        m_virtualWindowSize = cmd.windowSize;
        break;
    // The model throws at an unknown opcode and so must not get one.
    default: return std::nullopt;
    }
    m_model.execute(cmd);
    return std::nullopt;
}

void DenseTraffic::checkOutputs() {
    const bool hasBeat = readDefined(m_core.outFrame.valid, "out_frame_valid");
    const bool hasResult = readDefined(m_core.result.valid, "out_result_valid");
    if (!hasBeat && !hasResult)
        return;
    if (m_expected.empty())
        return complain("an output without an input");
    checkTransfer(m_expected.front(), hasBeat, hasResult);
    m_expected.pop_front();
}

void DenseTraffic::checkTransfer(const Transfer& expected, bool hasBeat, bool hasResult) {
    const std::string input = "the input of cycle " + std::to_string(expected.cycle);
    // Comes first, since the checks below dereference the optionals as soon as the core shows a
    // beat or a result.
    if (hasBeat != expected.beat.has_value() || hasResult != expected.code.has_value())
        return complain("beat and result do not pair as in " + input);

    if (hasBeat && !std::ranges::equal(payloadOf(m_core.outFrame), *expected.beat, {}, &sim::SigHandle::eval))
        complain("the beat differs from " + input);
    if (hasResult) {
        const sim::SigHandle code = simu(m_core.result.data);
        if (!code.allDefined() || code.value() != *expected.code)
            complain(input + " gives b" + stateToText(code.eval()) + " instead of " + std::to_string(*expected.code));
        ++m_numResults[*expected.code];
    }
}

bool DenseTraffic::readDefined(const Bit& signal, const char* name) {
    // The value is returned even if undefined; the complaint then ends the run.
    if (!simu(signal).allDefined())
        complain(name + std::string(" is undefined"));
    return simu(signal).value();
}

void DenseTraffic::complain(const std::string& problem) {
    if (m_problem.empty())
        m_problem = "cycle " + std::to_string(m_cycle) + ": " + problem;
}

} // namespace tsvl::test
