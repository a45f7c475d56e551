/*
 * Builds a circuit that judges the sequence number of an update command against the last one, a
 * physical window and a virtual window. The constructor takes the command and the configuration,
 * setWindow() may change the window, and build() or buildSingleStage() then creates the lookups,
 * whose signals buildResult() turns into a result code. While the logic is built, signals that may
 * take a register are recorded; at the end annotateLatency() moves registers to them from the
 * input and counts the added stages.
 */
#include "vigil/AntiReplay.h"

#include "tsvl/frontend/Compound.h"
#include "tsvl/frontend/ConditionalScope.h"
#include "tsvl/frontend/DesignScope.h"
#include "tsvl/frontend/Memory.h"
#include "tsvl/frontend/Operators.h"
#include "tsvl/postprocessing/RegisterRetiming.h"

#include <bit>
#include <span>

namespace vigil {

using namespace tsvl;

// The area is entered while the members are constructed, because retiming crosses only the nodes inside it.
AntiReplay::AntiReplay() : m_area("AntiReplay", /*instantEnter=*/true) {
    // All members exist once the body runs. Only those declared after m_area are constructed
    // inside it, so its place in the class matters.
    m_area.leave();
}

AntiReplay::AntiReplay(const CmdStage& cmd) : AntiReplay() {
    const auto scope = m_area.enter();

    constructFrom(cmd, m_cmdIn);
    // Taken before `cmd` is assigned to m_cmdIn, so that m_cmd follows what m_cmdIn ends up as:
    // the registers that addInputStage() puts on m_cmdIn later then delay the logic built on
    // m_cmd.
    m_cmd = m_cmdIn;
    m_cmdIn = cmd;
    // addInputStage() gives its registers no reset value, so the valid bit carries its own.
    m_cmdIn.valid.setResetValue('0');
    setName(m_cmd, "m_cmd");

    m_cfg.connection_addr_width = cmd.connectionIndex.getWidth();
    m_cfg.virtual_window_width = cmd.windowSize.getWidth();
    m_cfg.sequence_number_width = cmd.sequenceNumber.getWidth();
    m_cfg.readConfig();
    m_cfg.check();
}

// Replaces the window settings the constructor arrived at. It has to come before the build, which
// takes the window size as a constant.
void AntiReplay::setWindow(BitWidth windowAddrWidth, BitWidth memoryWordWidth) {
    m_cfg.window_addr_width = windowAddrWidth;
    m_cfg.memory_word_width = memoryWordWidth;
    m_cfg.check();
}

void AntiReplay::build() {
    const auto scope = m_area.enter();

    const Bit updateState = buildFront();
    const BVec bitmap = buildSecondLookupStage(m_lastSequenceNumber, updateState, m_aboveWindow, m_secondStageValid);
    m_isReplay = buildIsReplay(bitmap);
    m_isReplay.setName("m_isReplay");

    annotateLatency();
}

void AntiReplay::buildSingleStage() {
    const auto scope = m_area.enter();

    buildFront();
    // No bitmap is looked up here: the valid bit from the first lookup stage is itself the
    // verdict.
    m_isReplay = m_secondStageValid;
    m_isReplay.setName("m_isReplay");

    annotateLatency();
}

Bit AntiReplay::buildFront() {
    m_connectionActive = buildConnectionActive();

    const Comparison comparison = buildLastSequenceNumber();
    m_lastSequenceNumber = comparison.lastSequenceNumber;
    m_aboveWindow = comparison.aboveWindow;

    const WindowBounds bounds = buildWindowCheck(m_lastSequenceNumber, !m_aboveWindow);
    m_inVirtualWindow = bounds.inVirtualWindow;
    m_inPhysicalWindow = bounds.inPhysicalWindow;

    const Bit set = m_cmd.is(OpSetSeqNr);
    const Bit check = m_cmd.is(OpUpdate) & m_connectionActive;
    // Setting the number works on an inactive connection too, while an update needs an active one.
    // A number in only one of the two windows, or below both, leaves the state alone.
    Bit updateState = set | (check & (m_aboveWindow | (m_inPhysicalWindow & m_inVirtualWindow)));
    updateState.setName("updateState");

    m_secondStageValid = buildFirstLookupStage(m_lastSequenceNumber, set, updateState, check & m_aboveWindow);
    return updateState;
}

Bit AntiReplay::buildConnectionActive() {
    const auto scopes = m_area.enter("active");

    Memory<Bit> memory;
    memory.setup(m_cfg.connection_addr_width.count(), Bit());
    // Connections start out inactive, and their updates pass unchecked until an OpActivate.
    memory.initZero();
    memory.setName("sa_mem");

    Bit connectionActive = memory[m_cmd.connectionIndex].read();
    connectionActive.setName("connectionActive");
    // Recorded once for each cycle of read latency, so that as many registers are moved there.
    recordRetimingPoint(connectionActive, memory.getReadLatency());

    const Bit activate = m_cmd.is(OpActivate);
    Bit setActivate = m_cmd.is(OpDeactivate) | activate;
    setActivate.setName("set_activate");
    IF (m_cmd.valid & setActivate)
        memory[m_cmd.connectionIndex] = activate;

    return connectionActive;
}

AntiReplay::WindowBounds AntiReplay::buildWindowCheck(const BVec& lastSequenceNumber, const Bit& notAbove) {
    const auto scopes = m_area.enter("windowBounds");

    BVec windowOffset = lastSequenceNumber - m_cmd.sequenceNumber;
    windowOffset.setName("windowOffset");

    // The subtraction wraps for a number above the last one, so the offset means something only
    // with `notAbove`. With 100 as the last number, 97 has offset 3 and lies in a window of 64.
    Bit inPhysicalWindow = notAbove & (windowOffset < m_cfg.windowSize());
    inPhysicalWindow.setName("inPhysicalWindow");

    Bit inVirtualWindow = inPhysicalWindow;
    if (m_cfg.virtual_window_width != 0_b) {
        const BVec virtualWindowSize = buildVirtualWindowSize();
        const BVec offset = zext(windowOffset);
        inVirtualWindow = notAbove & (offset < zext(virtualWindowSize));
    }
    inVirtualWindow.setName("inVirtualWindow");

    return {inVirtualWindow, inPhysicalWindow};
}

BVec AntiReplay::buildVirtualWindowSize() {
    const BitWidth commandWidth = m_cfg.virtual_window_width;
    // From 64 bits on, a width holds any window size, and count() is not asked. A width of 6
    // passes for a window of 64, whose value needs 7 bits, hence the wider register below.
    if (commandWidth < 64_b && commandWidth.count() < m_cfg.windowSize())
        utils::throwDesignError(
            __FILE__, __LINE__, "m_cmd.windowSize.getWidth().count() >= m_cfg.windowSize().bits()",
            utils::placesPrefix({m_cfg.places.virtual_window_width, m_cfg.places.window_addr_width}) +
                "virtual window width must hold physical window size, but virtual_window_width " +
                std::to_string(commandWidth.bits()) + " is too narrow for window_addr_width " +
                std::to_string(m_cfg.window_addr_width.bits()) + '.');

    // The size of a two-word window is a power of two, and may then need one bit more than a command has.
    BVec next(std::max(commandWidth, BitWidth(std::bit_width(m_cfg.windowSize()))));
    // One register serves all connections. Until a command sets it, the virtual window is as large
    // as the physical one.
    BVec virtualWindowSize = reg(next, m_cfg.windowSize());
    virtualWindowSize.setName("virtualWindowSize");

    // Holds the size by default; the conditional assignment after it overrides this for a valid
    // command.
    next = virtualWindowSize;
    IF (m_cmd.valid & m_cmd.is(OpSetWindowSize))
        next = zext(m_cmd.windowSize);

    return virtualWindowSize;
}

void AntiReplay::buildResult(AntiReplayResult& out) {
    const auto scopes = m_area.enter("result");

    out.valid = m_cmd.valid & m_cmd.is(OpUpdate);
    out.valid.setResetValue('0');

    out.code = PassCheckDisabled.constant();
    IF (m_connectionActive) {
        IF (m_aboveWindow) {
            out.code = PassAboveWindow.constant();
        }
        // m_isReplay counts only inside both windows. A number in the virtual window alone passes
        // without it. With windows of 64 physical and 32 virtual, an offset of 40 falls through to
        // FailBelowWindow.
        ELSE IF (m_inPhysicalWindow & m_inVirtualWindow) {
            IF (m_isReplay) {
                out.code = FailReplay.constant();
            }
            ELSE {
                out.code = PassInPhysicalWindow.constant();
            }
        }
        ELSE IF (m_inVirtualWindow) {
            out.code = PassInVirtualWindow.constant();
        }
        ELSE {
            out.code = FailBelowWindow.constant();
        }
    }
    setName(out, "out");
}

// The order of the calls matters, as annotateLatency() walks the points from the last to the
// first.
void AntiReplay::recordRetimingPoint(const ElementarySignal& signal, size_t count) {
    m_retimingPoints.insert(m_retimingPoints.end(), count, signal.readPort());
}

void AntiReplay::recordOptionalRetimingPoint(const ElementarySignal& signal) {
    if (m_cfg.pipelining != Settings::Pipelining::minimum)
        recordRetimingPoint(signal);
}

void AntiReplay::annotateLatency() {
    hlim::NodeGroup* group = m_area.getNodeGroup();
    hlim::Subnet area = hlim::Subnet::fromNodeGroup(group);
    const auto retimeTo = [&](hlim::NodePort point, bool throwOnFailure) {
        return hlim::retimeForward(
            DesignScope::requireCircuit(), area, point,
            {.ignoreHeldReferences = true, .throwOnFailure = throwOnFailure, .lockNewRegistersBehindOutput = true});
    };

    // From the output backwards, so that no register has to pass one that is already in its place.
    for (auto point = m_retimingPoints.rbegin(); point != m_retimingPoints.rend(); ++point) {
        if (retimeTo(*point, /*throwOnFailure=*/false))
            continue;
        // `area` was taken before the new stage existed, so its nodes are added by hand; this
        // relies on the group listing new nodes last. The second attempt then has a register to
        // move and throws if it still fails.
        const size_t numOldNodes = group->getNodes().size();
        addInputStage(/*allowRetimingForward=*/true);
        for (hlim::BaseNode* node : std::span(group->getNodes()).subspan(numOldNodes))
            area.add(node);
        retimeTo(*point, /*throwOnFailure=*/true);
    }
    // This last stage stays at the input, so even a build without retiming points adds one cycle
    // of latency.
    addInputStage(/*allowRetimingForward=*/false);

    utils::PropertyTree& properties = group->getProperties();
    properties["latency"] = m_latency;
    properties["window_size"] = m_cfg.windowSize();
}

void AntiReplay::addInputStage(bool allowRetimingForward) {
    m_cmdIn = reg(m_cmdIn, {.allowRetimingForward = allowRetimingForward});
    ++m_latency;
}

} // namespace vigil
