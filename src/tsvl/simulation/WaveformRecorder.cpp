/*
 * Gathers the outputs to watch until the first commit, which fixes the list and pairs each block
 * of the simulator's values with a copy in `m_trackedState`. Each commit then compares the two,
 * refreshes what differs and calls `signalChanged` once per changed signal. A signal's id indexes
 * `m_signals` and `m_stateRanges`, while a block's index is shared by `m_watchedBlocks` and the
 * tracked state, so these lists must grow in step.
 */
#include "tsvl/simulation/WaveformRecorder.h"

#include "tsvl/hlim/Circuit.h"
#include "tsvl/hlim/coreNodes/Node_Pin.h"
#include "tsvl/hlim/supportNodes/Node_SignalTap.h"
#include "tsvl/simulation/Simulator.h"

namespace tsvl::sim {

namespace {

std::string nameWithId(const hlim::BaseNode& node) {
    return (node.getName().empty() ? "unnamed" : node.getName()) + "_id_" + std::to_string(node.getId());
}

} // namespace

WaveformRecorder::WaveformRecorder(hlim::Circuit& circuit, Simulator& simulator)
    : m_circuit(circuit), m_simulator(simulator) {
    simulator.addCallbacks(this);
}

void WaveformRecorder::addSignal(hlim::NodePort np, bool hidden, hlim::NodeGroup* group, const std::string& name) {
    if (!m_alreadyAdded.contains(np))
        appendSignal(np, hidden, group, name);
}

// Leaves the test for duplicates to its callers, so that two pins with one driver can each have a
// signal. The output is still noted, which makes a later `addSignal` for it do nothing.
void WaveformRecorder::appendSignal(hlim::NodePort np, bool hidden, hlim::NodeGroup* group, const std::string& name) {
    TSVL_CHECK(!hlim::outputIsDependency(np));
    TSVL_CHECK(!m_initialized, "Signals must be added before the simulation runs.");
    m_alreadyAdded.insert(np);
    m_signals.push_back({name.empty() ? nameWithId(*np.node) : name, np, group, hlim::outputIsBVec(np), hidden});
}

void WaveformRecorder::addAllTaps() {
    for (const auto& node : m_circuit.getNodes()) {
        const auto* tap = hlim::nodeCast<hlim::Node_SignalTap>(node.get());
        if (tap && tap->getLevel() == hlim::Node_SignalTap::LVL_SILENT && tap->getNumInputPorts() > 0)
            if (const hlim::NodePort driver = tap->getDriver(0); driver.node)
                addSignal(driver, false, tap->getGroup(), tap->getName());
    }
}

void WaveformRecorder::addAllPins() {
    for (const auto& node : m_circuit.getNodes())
        if (auto* pin = hlim::nodeCast<hlim::Node_Pin>(node.get()); pin && pin->getConnectionType().width != 0)
            addPin(*pin);
}

void WaveformRecorder::addAllOutPins() {
    for (const auto& node : m_circuit.getNodes())
        if (auto* pin = hlim::nodeCast<hlim::Node_Pin>(node.get()); pin && pin->isOutputPin())
            addPin(*pin);
}

void WaveformRecorder::addPin(hlim::Node_Pin& pin) {
    // An input pin is watched at its own output, any other pin at its driver.
    const hlim::NodePort value = pin.isInputPin() ? hlim::NodePort{&pin, 0} : pin.getDriver(0);
    // The map takes the current size as the id that `appendSignal` is about to hand out, so it
    // must be filled first. A pin without a driver stays out of the map.
    if (value.node && m_pinToSignalId.try_emplace(&pin, m_signals.size()).second)
        appendSignal(value, false, pin.getGroup(), pin.getName());
}

// A pass may have moved a register between an output pin and the node that drove it when it was added.
void WaveformRecorder::followOutputPins() {
    for (const auto& [pin, id] : m_pinToSignalId)
        if (pin->isOutputPin() && pin->getDriver(0).node)
            m_signals[id].driver = pin->getDriver(0);
}

void WaveformRecorder::addAllNamedSignals(bool appendNodeId) {
    addSignalNodes(appendNodeId, false);
}

void WaveformRecorder::addAllSignals(bool appendNodeId) {
    addSignalNodes(appendNodeId, true);
}

void WaveformRecorder::addSignalNodes(bool appendNodeId, bool includeHidden) {
    for (const auto& node : m_circuit.getNodes()) {
        const bool hidden = node->getName().empty() || node->isNameInferred();
        // The empty name makes `appendSignal` build one from the node's name and id. Nodes without
        // a name get theirs that way in either case.
        if (node->is<hlim::Node_Signal>() && (includeHidden || !hidden))
            addSignal({node.get(), 0}, hidden, node->getGroup(), appendNodeId ? std::string() : node->getName());
    }
}

void WaveformRecorder::allocateTrackingState() {
    constexpr size_t BLOCK = DefaultConfig::NUM_BITS_PER_BLOCK;
    // What the simulator does not hold stays as it starts out, and so is never reported.
    static constexpr uint64_t UNDEFINED_BLOCK = 0;

    for (size_t id = 0; id < m_signals.size(); ++id) {
        const size_t width = hlim::getOutputWidth(m_signals[id].driver);
        // Each signal starts on a fresh block. With blocks of 64 bits, widths of 1, 70 and 8 get
        // the offsets 0, 64 and 192. A signal of width 0 gets a range but no block, so it is never
        // reported.
        m_stateRanges.push_back({m_watchedBlocks.size() * BLOCK, width});

        // The addresses taken from this view are read at every later commit, so the simulator must
        // keep the words in place.
        const ValueView view = m_simulator.getViewOfOutput(m_signals[id].driver);
        TSVL_CHECK(view.width == width || view.width == 0);
        for (size_t block = 0; block * BLOCK < width; ++block) {
            if (view.width == 0)
                m_watchedBlocks.push_back({&UNDEFINED_BLOCK, &UNDEFINED_BLOCK, id});
            else
                m_watchedBlocks.push_back({&view.value[block], &view.defined[block], id});
        }
    }
    m_trackedState.resize(m_watchedBlocks.size() * BLOCK);
}

void WaveformRecorder::onCommitState() {
    if (!m_initialized) {
        // Has to come first, since the widths and views below are looked up through the drivers.
        followOutputPins();
        allocateTrackingState();
        initialize();
        m_initialized = true;
    }

    uint64_t* const values = m_trackedState.data(DefaultConfig::VALUE);
    uint64_t* const defined = m_trackedState.data(DefaultConfig::DEFINED);
    const WatchedBlock* const watched = m_watchedBlocks.data();
    const size_t numBlocks = m_watchedBlocks.size();

    for (size_t i = 0; i < numBlocks;) {
        // Both planes count: a bit that goes from undefined to a defined 0 differs in the second
        // one only.
        if (*watched[i].value == values[i] && *watched[i].defined == defined[i]) {
            ++i;
            continue;
        }
        const size_t id = watched[i].signalId;
        // Copies the rest of the signal and stops at the next one, so a signal with several
        // changed blocks is reported once. The blocks before this one were found equal.
        for (; i < numBlocks && watched[i].signalId == id; ++i) {
            values[i] = *watched[i].value;
            defined[i] = *watched[i].defined;
        }
        // Comes after the copying, because subclasses read the new value from `m_trackedState`.
        signalChanged(id);
    }
}

} // namespace tsvl::sim
