#pragma once

#include "tsvl/hlim/CreationSerial.h"
#include "tsvl/hlim/NodeIO.h"
#include "tsvl/hlim/NodeVisitor.h"
#include "tsvl/utils/StackTrace.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tsvl::sim {
class BitVectorState;
class SimulatorCallbacks;
} // namespace tsvl::sim

namespace tsvl::hlim {

class Clock;
class NodeGroup;
class ResetValueSource;
class SignalDelay;

/// The state offset that a simulation hook is handed for an unconnected input. It must never be read.
inline constexpr size_t UNCONNECTED_OFFSET = ~size_t{0};

inline constexpr size_t NO_CRITICAL_INPUT = 4294967295;

/// The input bit that decides the delay of an output bit. `CriticalInput{}` says that there is none.
struct CriticalInput {
    size_t port = NO_CRITICAL_INPUT;
    size_t bit = NO_CRITICAL_INPUT;

    bool operator==(const CriticalInput&) const = default;
};

/// What all nodes of the graph have in common. Node classes derive from it through Node<T>; a Circuit owns them.
class BaseNode : public NodeIO, public CreationSerial {
public:
    /// Ends the process with exit code 1 if the node is still referenced.
    ~BaseNode() override;

    [[nodiscard]] NodeKind getKind() const { return m_kind; }
    template<class T>
    [[nodiscard]] bool is() const {
        return m_kind == KindOf<T>::value;
    }

    /// Unique within the circuit; all ones until the circuit has numbered the node.
    [[nodiscard]] uint64_t getId() const { return m_id; }

    [[nodiscard]] const std::string& getName() const { return m_name; }
    /// False only for a name that the design chose.
    [[nodiscard]] bool isNameInferred() const { return m_nameIsInferred; }
    void setName(std::string name);
    void setInferredName(std::string name);

    [[nodiscard]] const std::string& getComment() const { return m_comment; }
    void setComment(std::string comment) { m_comment = std::move(comment); }

    [[nodiscard]] const utils::StackTrace& getStackTrace() const { return m_stackTrace; }
    [[gnu::always_inline]] void recordStackTrace() { m_stackTrace.record(10, 1); }

    [[nodiscard]] NodeGroup* getGroup() const { return m_nodeGroup; }
    /// Null leaves the node in no group. The old group's last member takes the freed place.
    void moveToGroup(NodeGroup* group);

    /// The clock slots; any of them may be null.
    [[nodiscard]] const std::vector<Clock*>& getClocks() const { return m_clocks; }
    void attachClock(Clock* clock, size_t slot);
    void detachClock(size_t slot);

    /// References from outside the graph keep a node from being deleted. CountedNodeHandle pairs these calls.
    void addReference() { ++m_refCounter; }
    void releaseReference();
    [[nodiscard]] bool isReferenced() const { return m_refCounter != 0; }
    [[nodiscard]] size_t getReferenceCount() const { return m_refCounter; }

    [[nodiscard]] virtual std::string getTypeName() const = 0;
    /// Throws if the node cannot be simulated as it is wired. The simulator calls it when it compiles the node.
    virtual void assertValidity() const {}
    [[nodiscard]] virtual std::string getInputName(size_t inputPort) const = 0;
    [[nodiscard]] virtual std::string getOutputName(size_t outputPort) const = 0;

    /// A node of the same class, parameters and ports, without connections, group or clocks.
    [[nodiscard]] virtual std::unique_ptr<BaseNode> cloneUnconnected() const = 0;

    /// The widths of the blocks of simulation state that the node keeps beside its outputs.
    [[nodiscard]] virtual std::vector<size_t> getInternalStateSizes() const { return {}; }
    /// The blocks of other nodes that this one uses, as (owner, index of the block).
    [[nodiscard]] virtual std::vector<std::pair<BaseNode*, size_t>> getReferencedInternalStateSizes() const {
        return {};
    }

    /// The simulation hooks. Their arrays hold bit offsets into the state: `internalOffsets` those of the node's own
    /// blocks followed by the referenced ones, `inputOffsets` those of the drivers or UNCONNECTED_OFFSET.
    virtual void simulatePowerOn(sim::SimulatorCallbacks& callbacks, sim::BitVectorState& state,
                                 const size_t* internalOffsets, const size_t* outputOffsets,
                                 ResetValueSource& resetValues) const;
    virtual void simulateResetChange(sim::SimulatorCallbacks& callbacks, sim::BitVectorState& state,
                                     const size_t* internalOffsets, const size_t* outputOffsets, size_t clockPort,
                                     bool resetHigh, ResetValueSource& resetValues) const;
    virtual void simulateEvaluate(sim::SimulatorCallbacks& callbacks, sim::BitVectorState& state,
                                  const size_t* internalOffsets, const size_t* inputOffsets,
                                  const size_t* outputOffsets) const;
    virtual void simulateAdvance(sim::SimulatorCallbacks& callbacks, sim::BitVectorState& state,
                                 const size_t* internalOffsets, const size_t* outputOffsets, size_t clockPort,
                                 ResetValueSource& resetValues) const;
    virtual void simulateCommit(sim::SimulatorCallbacks& callbacks, sim::BitVectorState& state,
                                const size_t* internalOffsets, const size_t* inputOffsets) const;

    /// Whether the node stays in the circuit even when nothing reads its outputs.
    [[nodiscard]] virtual bool hasSideEffects() const { return false; }
    /// No clock slot holds a clock.
    [[nodiscard]] bool isCombinatorial() const;

    virtual void visit(NodeVisitor& visitor) = 0;
    virtual void visit(ConstNodeVisitor& visitor) const = 0;

    /// A name for a signal that this output drives, or nothing. By default the drivers' names joined with "_".
    [[nodiscard]] virtual std::string attemptInferOutputName(size_t outputPort) const;

    /// Writes the delays of the node's output bits. The default serves only nodes without outputs.
    virtual void estimateSignalDelay(SignalDelay& sigDelay);
    [[nodiscard]] virtual CriticalInput estimateSignalDelayCriticalInput(SignalDelay& sigDelay, size_t outputPort,
                                                                         size_t outputBit) const;

protected:
    BaseNode(NodeKind kind, size_t numInputs, size_t numOutputs);
    /// Copies a prototype, which must have no connections, group, clocks or references.
    BaseNode(const BaseNode& prototype);

    /// Slots that fall away are detached first; new ones are null.
    void resizeClocks(size_t count);

    /// Copies name, comment, stack trace and the shape of ports and clock slots.
    virtual void copyBaseToClone(BaseNode* clone) const;

    /// Gives the output the delays of the input's driver, or zeros when there is none.
    void forwardSignalDelay(SignalDelay& sigDelay, size_t input, size_t output);

private:
    friend class Circuit;

    NodeKind m_kind;
    bool m_nameIsInferred = true;
    uint64_t m_id = ~uint64_t{0};
    std::string m_name;
    std::string m_comment;
    utils::StackTrace m_stackTrace;
    NodeGroup* m_nodeGroup = nullptr;
    std::vector<Clock*> m_clocks;
    size_t m_refCounter = 0;
    size_t m_indexInGroup = 0;
    size_t m_indexInCircuit = 0;
};

/// The base of node class T: supplies its kind tag and the dispatch to the visitors.
template<class T>
class Node : public BaseNode {
public:
    void visit(NodeVisitor& visitor) final { visitor.visit(static_cast<T&>(*this)); }
    void visit(ConstNodeVisitor& visitor) const final { visitor.visit(static_cast<const T&>(*this)); }

protected:
    Node() : Node(0, 0) {}
    Node(size_t numInputs, size_t numOutputs) : BaseNode(KindOf<T>::value, numInputs, numOutputs) {}

    /// A new T built from `arguments`, with `copyBaseToClone` applied: the start of every `cloneUnconnected`.
    template<class... Arguments>
    [[nodiscard]] std::unique_ptr<T> makeClone(Arguments&&... arguments) const {
        auto clone = std::make_unique<T>(std::forward<Arguments>(arguments)...);
        copyBaseToClone(clone.get());
        return clone;
    }
};

/// Whether `node` is set and of class T. Needs no more than T's declaration.
template<class T>
[[nodiscard]] bool isNode(const BaseNode* node) {
    return node && node->is<T>();
}

/// `node` as a T; null when it is null or of another class.
template<class T>
[[nodiscard]] T* nodeCast(BaseNode* node) {
    return isNode<std::remove_const_t<T>>(node) ? static_cast<T*>(node) : nullptr;
}

template<class T>
[[nodiscard]] const T* nodeCast(const BaseNode* node) {
    return isNode<std::remove_const_t<T>>(node) ? static_cast<const T*>(node) : nullptr;
}

} // namespace tsvl::hlim
