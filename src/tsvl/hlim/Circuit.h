#pragma once

#include "tsvl/hlim/Node.h"
#include "tsvl/hlim/NodeGroup.h"
#include "tsvl/hlim/SignalGroup.h"
#include "tsvl/state/SimulationProcess.h"

#include <memory>
#include <set>
#include <vector>

namespace tsvl::hlim {

struct CountedNodePort;
class DerivedClock;
class PostProcessor;

/// Owns one graph: its nodes, clocks and groups. All counted references to its nodes must be gone before it is.
class Circuit {
public:
    Circuit();
    Circuit(const Circuit&) = delete;
    Circuit& operator=(const Circuit&) = delete;
    ~Circuit();

    /// A node with the next id, but without group or stack trace. The argument may be an unconnected prototype.
    template<class T, class... Arguments>
    T* createNode(Arguments&&... arguments) {
        return static_cast<T*>(adoptNode(std::make_unique<T>(std::forward<Arguments>(arguments)...)));
    }
    /// Like `createNode`, but also records the stack trace and moves the node into `group`, which may be null.
    template<class T, class... Arguments>
    T* createNodeIn(NodeGroup* group, Arguments&&... arguments) {
        T* node = createNode<T>(std::forward<Arguments>(arguments)...);
        node->recordStackTrace();
        node->moveToGroup(group);
        return node;
    }
    BaseNode* createUnconnectedClone(const BaseNode* source, bool noId = false);

    /// Destroys an unreferenced node in constant time. The last node of `getNodes` takes its place there.
    void removeNode(BaseNode* node);

    template<class T, class... Arguments>
    T* createClock(Arguments&&... arguments) {
        return static_cast<T*>(adoptClock(std::make_unique<T>(std::forward<Arguments>(arguments)...)));
    }
    DerivedClock* createDerivedClock(Clock* parent);
    Clock* createUnconnectedClock(const Clock* source, Clock* newParent);

    /// Creates a signal node that reads `port`, in its group, and points `port` at it. No consumer is moved.
    Node_Signal* appendSignal(NodePort& port);
    Node_Signal* appendSignal(CountedNodePort& port);

    /// The attribute node that reads `output`, directly or through signal nodes; created if there is none.
    Node_Attributes* findOrCreateAttribNode(NodePort output);

    /// Copies into this circuit all that drives `outputs`, up to the node inputs in `inputs`, which stay undriven.
    /// `copies` becomes the map from source to copy. The copies are in no group; their ids are in their sources' order.
    void copySubnet(const std::set<NodePort>& inputs, const std::set<NodePort>& outputs,
                    SerialMap<BaseNode, BaseNode*>& copies, bool copyClocks = true);

    void postprocess(const PostProcessor& postProcessor);

    /// Every simulator that compiles the circuit starts this process, unless it is told not to.
    void addSimulationProcess(SimProcessFactory factory);

    /// In creation order, apart from the effect of `removeNode`. No entry is null.
    [[nodiscard]] const std::vector<std::unique_ptr<BaseNode>>& getNodes() const { return m_nodes; }
    [[nodiscard]] NodeGroup* getRootNodeGroup() const { return m_root.get(); }
    [[nodiscard]] const std::vector<std::unique_ptr<Clock>>& getClocks() const { return m_clocks; }
    [[nodiscard]] const std::vector<std::unique_ptr<SignalGroup>>& getSignalGroups() const { return m_signalGroups; }
    [[nodiscard]] const std::vector<SimProcessFactory>& getSimulationProcesses() const { return m_simulationProcesses; }

private:
    BaseNode* adoptNode(std::unique_ptr<BaseNode> node, bool noId = false);
    Clock* adoptClock(std::unique_ptr<Clock> clock);
    void renumberCopies(const SerialMap<BaseNode, BaseNode*>& copies);

    // Destroyed from the bottom up: all that refers to nodes goes before them.
    std::vector<std::unique_ptr<BaseNode>> m_nodes;
    std::unique_ptr<NodeGroup> m_root;
    std::vector<std::unique_ptr<SignalGroup>> m_signalGroups;
    std::vector<std::unique_ptr<Clock>> m_clocks;
    uint64_t m_nextNodeId = 0;
    std::vector<SimProcessFactory> m_simulationProcesses;
};

} // namespace tsvl::hlim
