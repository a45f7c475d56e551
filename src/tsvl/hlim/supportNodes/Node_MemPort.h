#pragma once

#include "tsvl/hlim/Node.h"

namespace tsvl::hlim {

/// One port of a Node_Memory, addressed in words of the port's width. It reads combinationally and writes at the
/// clock edge. The ports of a memory form a chain, and each sees the writes of the same cycle that precede it.
///
/// MemPortKernel holds the simulation behaviour.
class Node_MemPort : public Node<Node_MemPort> {
public:
    /// Both enables count as set while they are unconnected.
    struct Inputs {
        enum : size_t { enable, wrEnable, address, wrData, orderAfter, memoryReadDependency, COUNT };
    };
    struct Outputs {
        enum : size_t { rdData, orderBefore, memoryWriteDependency, COUNT };
    };
    /// The port's own blocks of simulation state; empty unless it is a write port.
    struct Internal {
        enum : size_t { wrData, address, writePending, COUNT };
    };

    explicit Node_MemPort(size_t bitWidth);

    [[nodiscard]] size_t getBitWidth() const { return m_bitWidth; }
    /// Only while the address is unconnected and nothing reads the data. A width of 0 is a design error.
    void setBitWidth(size_t bitWidth);

    /// Attaches the port at the end of the memory's chain, or unordered if the memory has no conflicts.
    void connectMemory(Node_Memory* memory);
    void disconnectMemory();
    /// Null while the port is not attached.
    [[nodiscard]] Node_Memory* getMemory() const;

    /// The empty port disconnects. A port that is read from takes no write inputs.
    void connectEnable(NodePort output) { connectInput(Inputs::enable, output); }
    void connectWrEnable(NodePort output);
    void connectWrData(NodePort output);
    void connectAddress(NodePort output);
    void setClock(Clock* clock) { attachClock(clock, 0); }

    /// The port must be attached to a memory that has a size.
    [[nodiscard]] size_t getExpectedAddressBits() const;
    /// The width of the address's driver; 0 without one.
    [[nodiscard]] size_t getAddressWidth() const;

    [[nodiscard]] bool isReadPort() const { return !getDirectlyDriven(Outputs::rdData).empty(); }
    [[nodiscard]] bool isWritePort() const { return getDriver(Inputs::wrData).node != nullptr; }

    /// Null drops the link to the preceding port.
    void orderAfter(Node_MemPort* port);
    /// Null at the start of the chain.
    [[nodiscard]] Node_MemPort* getPrecedingPort() const;
    [[nodiscard]] bool isOrderedAfter(const Node_MemPort* other) const;
    [[nodiscard]] bool isOrderedBefore(const Node_MemPort* other) const { return other->isOrderedAfter(this); }
    /// Nearest first.
    [[nodiscard]] std::vector<Node_MemPort*> getPrecedingWritePorts() const;

    [[nodiscard]] std::string getTypeName() const override { return "mem_port"; }
    void assertValidity() const override;
    [[nodiscard]] std::string getInputName(size_t inputPort) const override;
    [[nodiscard]] std::string getOutputName(size_t outputPort) const override;
    [[nodiscard]] std::unique_ptr<BaseNode> cloneUnconnected() const override { return makeClone(m_bitWidth); }

    [[nodiscard]] std::vector<size_t> getInternalStateSizes() const override;
    /// The memory's content, then address, data and pending bit of each preceding write port, nearest first.
    [[nodiscard]] std::vector<std::pair<BaseNode*, size_t>> getReferencedInternalStateSizes() const override;
    void simulatePowerOn(sim::SimulatorCallbacks& callbacks, sim::BitVectorState& state, const size_t* internalOffsets,
                         const size_t* outputOffsets, ResetValueSource& resetValues) const override;
    void simulateEvaluate(sim::SimulatorCallbacks& callbacks, sim::BitVectorState& state, const size_t* internalOffsets,
                          const size_t* inputOffsets, const size_t* outputOffsets) const override;
    /// Ports that share an edge must be advanced in the order of their chain, so that the last write wins.
    void simulateAdvance(sim::SimulatorCallbacks& callbacks, sim::BitVectorState& state, const size_t* internalOffsets,
                         const size_t* outputOffsets, size_t clockPort, ResetValueSource& resetValues) const override;

    void estimateSignalDelay(SignalDelay& sigDelay) override;
    [[nodiscard]] CriticalInput estimateSignalDelayCriticalInput(SignalDelay& sigDelay, size_t outputPort,
                                                                 size_t outputBit) const override;

private:
    void connectWriteInput(size_t inputPort, NodePort output);

    size_t m_bitWidth = 0;
};

} // namespace tsvl::hlim
