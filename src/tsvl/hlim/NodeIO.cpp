/*
 * Stores each edge of the graph twice: as the driver of an input, and as an entry in the consumer
 * list of that driver's output. Edges change through `connectInput` and `disconnectInput`, on
 * which moving consumers and shrinking the ports are built. `indexAtDriver` ties the two sides
 * together, so an input leaves a consumer list without a search.
 */
#include "tsvl/hlim/NodeIO.h"

#include "tsvl/hlim/Node.h"
#include "tsvl/utils/Exceptions.h"

#include <algorithm>
#include <bit>

namespace tsvl::hlim {

NodePort NodeIO::getDriver(size_t inputPort) const {
    TSVL_CHECK(inputPort < m_inputPorts.size());
    return m_inputPorts[inputPort].driver;
}

NodePort NodeIO::getNonSignalDriver(size_t inputPort) const {
    // The checkpoint moves on at doubling distances, so the walk meets it again in a loop of any length.
    const BaseNode* checkpoint = nullptr;
    NodePort driver = getDriver(inputPort);
    for (size_t hops = 1; isNode<Node_Signal>(driver.node); ++hops) {
        // Compared before the checkpoint moves, or a signal would match itself. In a loop of
        // signals A, B, C the checkpoint lands on A at hop 4, and hop 7 finds A again.
        if (driver.node == checkpoint)
            return {};
        if (std::has_single_bit(hops))
            checkpoint = driver.node;
        driver = driver.node->getDriver(0);
    }
    return driver;
}

const ConnectionType& NodeIO::getDriverConnType(size_t inputPort) const {
    const NodePort driver = getDriver(inputPort);
    TSVL_CHECK(driver.node != nullptr);
    return hlim::getOutputConnectionType(driver);
}

void NodeIO::setOutputConnectionType(size_t outputPort, ConnectionType type) {
    if (m_outputPorts[outputPort].connectionType == type)
        return;
    TSVL_CHECK(m_outputPorts[outputPort].connections.empty(),
               "The connection type of the output can not change once a node has connected to it!");
    m_outputPorts[outputPort].connectionType = type;
}

void NodeIO::connectInput(size_t inputPort, NodePort driver) {
    // Stopping here keeps the input's place among the consumers.
    if (m_inputPorts[inputPort].driver == driver)
        return;
    disconnectInput(inputPort);
    if (!driver.node)
        return;

    std::vector<NodePort>& consumers = driver.node->m_outputPorts[driver.port].connections;
    consumers.push_back({static_cast<BaseNode*>(this), inputPort});
    m_inputPorts[inputPort] = {driver, consumers.size() - 1};
}

void NodeIO::disconnectInput(size_t inputPort) {
    const auto [driver, index] = m_inputPorts[inputPort];
    if (!driver.node)
        return;

    std::vector<NodePort>& consumers = driver.node->m_outputPorts[driver.port].connections;
    // If this input is itself the last entry, it is written onto itself and only the pop has an
    // effect.
    const NodePort last = consumers.back();
    consumers[index] = last;
    last.node->m_inputPorts[last.port].indexAtDriver = index;
    consumers.pop_back();
    m_inputPorts[inputPort] = {};
}

void NodeIO::moveConsumers(size_t outputPort, NodePort driver) {
    // Without this, `connectInput` would return early and the loop below would never end.
    if (driver.node == this && driver.port == outputPort)
        return;
    const std::vector<NodePort>& consumers = m_outputPorts[outputPort].connections;
    // Consumers A, B, C arrive at the new driver as A, C, B, since C fills the gap that A leaves.
    while (!consumers.empty())
        consumers.front().node->connectInput(consumers.front().port, driver);
}

void NodeIO::resizeInputs(size_t count) {
    for (size_t input = count; input < m_inputPorts.size(); ++input)
        disconnectInput(input);
    m_inputPorts.resize(count);
}

void NodeIO::resizeOutputs(size_t count) {
    for (size_t output = count; output < m_outputPorts.size(); ++output)
        moveConsumers(output, {});
    m_outputPorts.resize(count);
}

bool NodeIO::isOrphaned() const {
    return std::ranges::all_of(m_inputPorts, [](const InputPort& input) { return !input.driver.node; }) &&
           std::ranges::all_of(m_outputPorts, [](const OutputPort& output) { return output.connections.empty(); });
}

} // namespace tsvl::hlim
