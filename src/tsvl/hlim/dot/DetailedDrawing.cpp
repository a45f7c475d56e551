/*
 * Draws a subnet as a Graphviz graph, with node groups as nested clusters and edges labelled with
 * their connection types. Nodes are written first, those in groups and then those without, and
 * each gets a number in a shared map as it is written. The edges come last and look up both ends
 * in that map, so an edge appears only if its driver and its consumer were drawn. Signal delays
 * are optional and add a colour and a figure to each edge.
 */
#include "tsvl/hlim/Circuit.h"
#include "tsvl/hlim/SignalDelay.h"
#include "tsvl/hlim/coreNodes/Node_Register.h"
#include "tsvl/hlim/dot/DotExport.h"
#include "tsvl/hlim/dot/DotFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>

namespace tsvl::hlim::dot {

namespace {

constexpr size_t MAX_NAME_LENGTH_IN_CLUSTER = 29;

struct Appearance {
    std::string_view shape;
    std::string_view fillColour = {};
};

// Kinds without a case of their own share one box shape and differ only in whether the node is
// referenced, which decides between grey and an empty colour.
Appearance appearanceOf(const BaseNode& node) {
    switch (node.getKind()) {
    case NodeKind::REGISTER: return {"box", REGISTER_COLOUR};
    case NodeKind::CONSTANT: return {"ellipse", "#ffa0a0"};
    case NodeKind::MULTIPLEXER: return {"diamond", "#b0b0b0"};
    case NodeKind::ARITHMETIC: return {"box", "#a0ffa0"};
    case NodeKind::LOGIC: return {"box", "#ffffa0"};
    case NodeKind::COMPARE: return {"box", "#ffd0a0"};
    case NodeKind::PIN: return {"house"};
    case NodeKind::SIGNAL_TAP: return {"cds"};
    default: return {"box", node.isReferenced() ? "#eeeeee" : ""};
    }
}

// The text follows the label line directly, so each style brings its own line end. Other group
// types add nothing.
std::string_view clusterStyle(NodeGroup::GroupType type) {
    switch (type) {
    case NodeGroup::AREA: return " color=black; style=filled; fillcolor=azure; \n";
    case NodeGroup::SFU: return " color=black; style=filled; fillcolor=beige;\n";
    case NodeGroup::ENTITY: return " color=blue;\n";
    }
    return "";
}

/// Pulls together the nodes that were created one after the other in one group.
double edgeWeight(const BaseNode& driver, const BaseNode& consumer) {
    // The signed difference turns negative when the consumer is older than its driver, as in
    // feedback.
    const auto distance = double(int64_t(consumer.getId() - driver.getId()));
    // Within one group, a consumer created right after its driver gets 100 / ln 2, about 144.27,
    // and so a weight of 14428; with the order reversed it is 145.
    double pull = distance >= 1 ? 100 / std::log(distance + 1) : 1 / std::log(1 - distance);
    if (driver.getGroup() != consumer.getGroup())
        pull *= 0.01;
    // The added 1 keeps weak edges, such as those between groups, from rounding down to 0.
    return std::round(100 * pull + 1);
}

/// From blue for no delay through black to red.
std::string delayColour(float delay) {
    // Clamping comes before the conversion, since a negative float has no defined unsigned value.
    // A delay of 0 gives #0000ff, 16 gives #00007f, 32 black, 48 #7f0000, and 64 or more #ff0000.
    const auto channel = [](float intensity) { return unsigned(std::clamp(intensity * 255, 0.0f, 255.0f)); };
    char text[24];
    std::snprintf(text, sizeof(text), "#%02x00%02x", channel(delay / 32 - 1), channel(1 - delay / 32));
    return text;
}

// Holds references to the stream and the subnet, which must therefore outlive it.
class DetailedDrawing {
public:
    DetailedDrawing(std::ostream& out, const ConstSubnet& subnet, const SignalDelay* delays)
        : m_out(out), m_subnet(subnet), m_delays(delays) {}

    // Recurses through the child groups before writing the group's own nodes. Clusters are
    // numbered on entry, so a parent has a lower number than its children. Graphviz draws a box
    // only around subgraphs whose name starts with "cluster".
    void writeCluster(const NodeGroup& group) {
        m_out << "subgraph cluster_" << m_numClusters++ << "{\n";
        m_out << " label=" << quote(group.getInstanceName()) << ";\n" << clusterStyle(group.getGroupType());
        for (const auto& child : group.getChildren())
            writeCluster(*child);
        for (const BaseNode* node : group.getNodes())
            if (m_subnet.contains(node))
                write(*node, node->getName().size() > MAX_NAME_LENGTH_IN_CLUSTER ? "[zip]" : node->getName());
        m_out << "}\n";
    }

    void writeGrouplessNodes() {
        for (const BaseNode* node : m_subnet)
            if (!node->getGroup())
                write(*node, node->getName());
    }

    // An unconnected input is skipped as well, because no null node is ever entered in the map.
    void writeEdges() {
        for (const auto& [node, number] : m_numbers)
            for (size_t input = 0; input < node->getNumInputPorts(); ++input)
                if (m_numbers.contains(node->getDriver(input).node))
                    writeEdge(*node, input);
    }

private:
    void write(const BaseNode& node, const std::string& name) {
        std::string label = name + " - " + std::to_string(node.getId()) + " - " + node.getTypeName();
        if (const auto* reg = nodeCast<Node_Register>(&node))
            label += '[' + retimingLetters(*reg) + ']';

        // The map's size before the insertion is the next free number, so nodes count up from 0.
        const size_t number = m_numbers.size();
        m_numbers.emplace(&node, number);
        const Appearance appearance = appearanceOf(node);
        writeNode(m_out, number, label, appearance.shape, appearance.fillColour);
    }

    void writeEdge(const BaseNode& node, size_t input) {
        const NodePort driver = node.getDriver(input);
        m_out << "node_" << m_numbers.at(driver.node) << " -> node_" << m_numbers.at(&node) << " [";
        if (driver.node->getOutputType(driver.port) == NodeIO::LATCHED)
            m_out << " style=\"dashed\"";
        m_out << " weight=" << edgeWeight(*driver.node, node);

        std::string label = describe(getOutputConnectionType(driver));
        if (node.is<Node_Register>() && input == Node_Register::RESET_VALUE)
            label += " (reset)";
        // The slowest bit of the driver's output stands for the whole edge; an output without bits
        // counts as 0.
        if (m_delays) {
            float slowest = 0;
            for (const float delay : m_delays->getDelay(driver))
                slowest = std::max(slowest, delay);
            m_out << " color=" << quote(delayColour(slowest));
            label += ' ' + std::to_string(slowest);
        }
        m_out << " label=" << quote(label) << "];\n";
    }

    std::ostream& m_out;
    const ConstSubnet& m_subnet;
    const SignalDelay* m_delays;
    size_t m_numClusters = 0;
    // Filled by write() and read by writeEdges(), which would draw nothing if it ran first.
    SerialMap<const BaseNode, size_t> m_numbers;
};

} // namespace

} // namespace tsvl::hlim::dot

// Without a group the drawing starts at the root. With one, nodes in groups outside it are left
// out even if the subnet contains them, and so are their edges.
void tsvl::DotExport::writeDotFile(const hlim::Circuit& circuit, const hlim::ConstSubnet& subnet,
                                   const hlim::NodeGroup* group, const hlim::SignalDelay* delays) const {
    hlim::dot::writeGraph(m_destination, [&](std::ostream& out) {
        hlim::dot::DetailedDrawing drawing(out, subnet, delays);
        drawing.writeCluster(group ? *group : *circuit.getRootNodeGroup());
        drawing.writeGrouplessNodes();
        drawing.writeEdges();
    });
}
