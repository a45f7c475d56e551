#pragma once

#include "tsvl/hlim/CountedNodeHandle.h"
#include "tsvl/hlim/NodeGroup.h"

#include <string>
#include <vector>

namespace tsvl::hlim {

class NodeBuilder;

/// The meta information of a "physical_memory" group: one memory, its ports and their read-latency registers, and the
/// steps that lower them to what hardware offers. The steps are defined by topic in memory/.
class MemoryGroup : public NodeGroupMetaInfo {
public:
    struct WritePort {
        CountedNodeHandle<Node_MemPort> node;
    };

    struct ReadPort {
        CountedNodeHandle<Node_MemPort> node;
        /// From the memory outwards. Null from the first stage on that has not been found.
        std::vector<CountedNodeHandle<Node_Register>> dedicatedReadLatencyRegisters;
        /// The output of the last register found, or else the port's read data.
        CountedNodePort dataOutput;

        /// Whether the read data runs through `readLatency` registers on one clock and feeds nothing else on the way.
        /// Those found are bound to the memory and moved into its group, even when a later one is missing.
        bool findOutputRegisters(size_t readLatency, NodeGroup* memoryNodeGroup);
    };

    /// Makes `nodeGroup` a special-function unit.
    explicit MemoryGroup(NodeGroup* nodeGroup);

    /// Null when `nodeGroup` is null or carries no memory group.
    [[nodiscard]] static MemoryGroup* of(const NodeGroup* nodeGroup);

    /// Records the memory and its ports, and moves the ports into the node group. A port that neither writes nor is
    /// read is taken off the memory.
    void gatherPorts(Node_Memory* memory);
    /// Finds the latency registers of all read ports, which must be in place.
    void collectReadPortRegisters();

    /// Null once the memory has been replaced by pins.
    [[nodiscard]] Node_Memory* getMemory() const;
    [[nodiscard]] const std::vector<WritePort>& getWritePorts() const { return m_writePorts; }
    [[nodiscard]] const std::vector<ReadPort>& getReadPorts() const { return m_readPorts; }
    [[nodiscard]] NodeGroup* getNodeGroup() const { return m_nodeGroup; }

    /// The port must belong to this group.
    [[nodiscard]] const ReadPort& findReadPort(const Node_MemPort* port) const;
    [[nodiscard]] const WritePort& findWritePort(const Node_MemPort* port) const;

    /// The sibling group that holds the logic built by the lowering steps. Made on first use.
    NodeGroup* getHelperGroup();
    /// Puts a named signal of the helper group behind `port`, and points `port` at it.
    void appendHelperSignal(Circuit& circuit, NodePort& port, std::string name);

    /// The seven steps below, in their order. Running any of them again changes nothing.
    void runLoweringSteps(Circuit& circuit);

    /// Forwards write data to the reads that are ordered after the write. No read is ordered after anything afterwards.
    void bypassWriteBeforeRead(Circuit& circuit);
    /// Pulls the required latency registers up to the read ports. Where that delays the writes, hazard logic forwards
    /// the data still in flight, and the reads leave the port order.
    void retimeRegistersIntoMemory(Circuit& circuit);
    /// Suppresses each write in the cycles in which a later one goes to the same word, and drops the order between
    /// them.
    void resolveWriteOrder(Circuit& circuit);
    /// Marks the memory as free of conflicts exactly when no port is ordered after another.
    void refreshUnorderedFlag();
    /// Has a write port store the initial content during reset, and makes the reset long enough for that.
    void buildResetInitialization(Circuit& circuit);
    /// Bypasses the signal nodes inside the node group.
    void removeSignalNodes();
    /// Throws a design error if the requested kind of memory cannot have these ports.
    void verifyPortLimits() const;

    /// Whether `buildResetInitialization` has built anything.
    [[nodiscard]] bool isInitializedDuringReset() const { return m_isInitializedDuringReset; }

    /// Replaces the lowered memory by top-level pins, describes them in the node group's properties and adds a
    /// simulation process that plays the memory. The group is empty afterwards.
    void replaceWithIOPins(Circuit& circuit);

private:
    /// Builds into the helper group, which this makes.
    [[nodiscard]] NodeBuilder helperBuilder(Circuit& circuit);
    /// The memory's name, or its place in the design, for error messages.
    [[nodiscard]] std::string describeMemory() const;
    /// `word` behind the memory's name and an underscore, if it has a name.
    [[nodiscard]] std::string prefixedName(const std::string& word) const;
    /// Tells on standard output that the memory's pins are not named as its configuration asks.
    void warnOfRenamedPins(const std::string& firstName, const std::string& lastName) const;

    /// Returns by how many cycles that has delayed the write ports, which are always delayed together.
    [[nodiscard]] size_t pullUpLatencyRegisters(Circuit& circuit);
    void buildHazardLogic(Circuit& circuit, size_t writeDelay);

    [[nodiscard]] Node_MemPort* pickResetWritePort() const;
    void buildResetFromInitNetwork(Circuit& circuit, Node_MemPort* resetWritePort);
    void buildResetFromPowerOnState(Circuit& circuit, Node_MemPort* resetWritePort);

    CountedNodeHandle<Node_Memory> m_memory;
    std::vector<WritePort> m_writePorts;
    std::vector<ReadPort> m_readPorts;
    NodeGroup* m_nodeGroup;
    NodeGroup* m_helperNodeGroup = nullptr;
    bool m_isInitializedDuringReset = false;
};

} // namespace tsvl::hlim
