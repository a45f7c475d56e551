#pragma once

#include "tsvl/hlim/CountedNodeHandle.h"
#include "tsvl/state/BitVectorState.h"
#include "tsvl/state/SimulatorCallbacks.h"

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tsvl::hlim {
class Circuit;
}

namespace tsvl::sim {

class Simulator;

/// Watches chosen outputs of a simulation and tells its subclass which of them have changed at each commit. Signals
/// can be added until the first commit. A recorder must live for as long as its simulator is run, and be gone before
/// the circuit is.
class WaveformRecorder : public SimulatorCallbacks {
public:
    WaveformRecorder(const WaveformRecorder&) = delete;
    WaveformRecorder& operator=(const WaveformRecorder&) = delete;

    /// Does nothing if the output is tracked already. Without a name it gets that of its node, with the node's id.
    void addSignal(hlim::NodePort np, bool hidden, hlim::NodeGroup* group, const std::string& name = {});

    /// What the silent taps watch.
    void addAllTaps();
    /// Each pin is tracked once, under its own name, also if it shares its driver. `addAllPins` skips empty ones.
    /// An output pin shows what drives it when the simulation starts, so the circuit may still be post-processed.
    void addAllPins();
    void addAllOutPins();
    /// The signal nodes that the design has named.
    void addAllNamedSignals(bool appendNodeId = false);
    /// All signal nodes; hidden unless the design has named them.
    void addAllSignals(bool appendNodeId = false);

    void onCommitState() override;
    void onNewTick(const utils::Rational& time) override { advanceTick(time); }

protected:
    struct Signal {
        std::string name;
        hlim::CountedNodePort driver;
        hlim::NodeGroup* nodeGroup; ///< May be null.
        bool isBVec;
        bool isHidden;
    };

    /// Starts at a block boundary.
    struct StateRange {
        size_t offset;
        size_t size;
    };

    WaveformRecorder(hlim::Circuit& circuit, Simulator& simulator);

    /// Called at the first commit, before the signals that are not entirely undefined are reported as changed.
    virtual void initialize() = 0;
    /// The new value is in `m_trackedState`.
    virtual void signalChanged(size_t id) = 0;
    /// The changes that follow belong to `time`.
    virtual void advanceTick(const utils::Rational& time) = 0;

    hlim::Circuit& m_circuit;
    Simulator& m_simulator;
    std::vector<Signal> m_signals;         ///< By id, in the order of addition.
    std::vector<StateRange> m_stateRanges; ///< By id.
    BitVectorState m_trackedState;         ///< The values last reported.

private:
    /// One block of a tracked value, where the simulator keeps it. Its index is that of its copy in `m_trackedState`.
    struct WatchedBlock {
        const uint64_t* value;
        const uint64_t* defined;
        size_t signalId;
    };

    void appendSignal(hlim::NodePort np, bool hidden, hlim::NodeGroup* group, const std::string& name);
    void addPin(hlim::Node_Pin& pin);
    void followOutputPins();
    void addSignalNodes(bool appendNodeId, bool includeHidden);
    void allocateTrackingState();

    bool m_initialized = false;
    std::vector<WatchedBlock> m_watchedBlocks;
    std::unordered_set<hlim::NodePort> m_alreadyAdded;
    std::unordered_map<const hlim::Node_Pin*, size_t> m_pinToSignalId;
};

} // namespace tsvl::sim
