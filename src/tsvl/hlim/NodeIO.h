#pragma once

#include "tsvl/hlim/NodePort.h"

#include <vector>

namespace tsvl::hlim {

/// The ports of a BaseNode, and with them all edges of the graph: an input knows its one driver, an output all of its
/// consumers, and every operation keeps the two sides in step. Only `getDriver` checks its index.
class NodeIO {
public:
    enum OutputType : uint32_t {
        IMMEDIATE, ///< Follows the inputs within one evaluation.
        LATCHED,   ///< Changes only on clock edges and reset events.
        CONSTANT
    };

    virtual ~NodeIO() = default;
    NodeIO& operator=(const NodeIO&) = delete;

    [[nodiscard]] size_t getNumInputPorts() const { return m_inputPorts.size(); }
    [[nodiscard]] size_t getNumOutputPorts() const { return m_outputPorts.size(); }

    /// The empty port when the input is undriven.
    [[nodiscard]] NodePort getDriver(size_t inputPort) const;
    /// The driver behind any signal nodes; the empty port when they end undriven or form a loop.
    [[nodiscard]] NodePort getNonSignalDriver(size_t inputPort) const;
    /// The input must be driven.
    [[nodiscard]] const ConnectionType& getDriverConnType(size_t inputPort) const;

    /// The consumers in the order of connection, except that the last one takes the place of one that leaves.
    /// Copy the list before reconnecting its entries.
    [[nodiscard]] const std::vector<NodePort>& getDirectlyDriven(size_t outputPort) const {
        return m_outputPorts[outputPort].connections;
    }
    [[nodiscard]] const ConnectionType& getOutputConnectionType(size_t outputPort) const {
        return m_outputPorts[outputPort].connectionType;
    }
    [[nodiscard]] OutputType getOutputType(size_t outputPort) const { return m_outputPorts[outputPort].outputType; }

    /// A change is an error once the output has consumers.
    void setOutputConnectionType(size_t outputPort, ConnectionType type);
    void setOutputType(size_t outputPort, OutputType type) { m_outputPorts[outputPort].outputType = type; }

    /// Applies no type rules; node classes wrap it with their own. The empty port disconnects. Takes constant time.
    void connectInput(size_t inputPort, NodePort driver);
    void disconnectInput(size_t inputPort);

    /// Reconnects every consumer of the output to `driver`. Does nothing when that is the output itself.
    void moveConsumers(size_t outputPort, NodePort driver);
    /// Reconnects every consumer of the output to the driver of the input.
    void bypassOutputToInput(size_t outputPort, size_t inputPort) { moveConsumers(outputPort, getDriver(inputPort)); }

    /// Ports that fall away are disconnected first.
    void resizeInputs(size_t count);
    void resizeOutputs(size_t count);

    /// No input has a driver and no output a consumer.
    [[nodiscard]] bool isOrphaned() const;

private:
    friend class BaseNode;

    struct InputPort {
        NodePort driver;
        size_t indexAtDriver = 0; ///< Where this input stands in the driver's `connections`.
    };

    struct OutputPort {
        ConnectionType connectionType;
        OutputType outputType = IMMEDIATE;
        std::vector<NodePort> connections;
    };

    NodeIO() = default;
    NodeIO(const NodeIO&) = default;

    std::vector<InputPort> m_inputPorts;
    std::vector<OutputPort> m_outputPorts;
};

} // namespace tsvl::hlim
