/*
 * Reduces a subnet to boxes and edges, writes them as one graph, and then draws each area of logic
 * in detail. The constructor does all the analysis: it grows areas from the nodes that are neither
 * registers nor signals, numbers the memories and registers after them, and collects the labels of
 * the edges between numbered boxes. `write` only prints what was gathered. One number identifies
 * an area in the merged graph, in its label and in its file name, so the order of the areas must
 * not change once they are grown.
 */
#include "tsvl/hlim/GraphExploration.h"
#include "tsvl/hlim/GraphTools.h"
#include "tsvl/hlim/NodeGroup.h"
#include "tsvl/hlim/coreNodes/Node_Register.h"
#include "tsvl/hlim/dot/DotExport.h"
#include "tsvl/hlim/dot/DotFile.h"
#include "tsvl/hlim/supportNodes/Node_Memory.h"

#include <algorithm>
#include <map>
#include <ostream>
#include <unordered_map>

namespace tsvl::hlim::dot {

namespace {

/// Logic that is connected without crossing a register, a memory or a constant.
struct Area {
    SerialSet<const NodeGroup> groups;
    ConstSubnet nodes; ///< The members and the signal nodes that touch them.
};

/// The walks take ports of changeable nodes, but change nothing.
NodePort portOf(const BaseNode* node, size_t index) {
    return {const_cast<BaseNode*>(node), index};
}

std::string groupLine(const NodeGroup& group) {
    return group.getInstanceName() + " : " + group.getName() + '\n';
}

class MergedDrawing {
public:
    explicit MergedDrawing(const ConstSubnet& subnet) : m_subnet(subnet) {
        for (const BaseNode* node : subnet) {
            if (const auto* reg = nodeCast<Node_Register>(node))
                m_registers.push_back(reg);
            else if (!node->is<Node_Signal>())
                growArea(node);
        }
        // The areas must be complete here, since storage is numbered from their count and the
        // links look those numbers up.
        numberStorage();
        for (const BaseNode* memory : m_memories)
            linkMemory(memory);
        for (const Node_Register* reg : m_registers)
            linkRegister(reg);
    }

    [[nodiscard]] const std::vector<Area>& areas() const { return m_areas; }

    void write(std::ostream& out) const {
        for (size_t i = 0; i < m_areas.size(); ++i)
            writeNode(out, i, areaLabel(i), "box");
        for (const BaseNode* memory : m_memories) {
            const std::string group = memory->getGroup() ? groupLine(*memory->getGroup()) : "";
            writeNode(out, m_boxes.at(memory), "Memory " + memory->getName() + '\n' + group, "box", "beige");
        }
        for (const Node_Register* reg : m_registers) {
            const std::string label = "Register " + describe(reg->getOutputConnectionType(0)) + '[' +
                                      retimingLetters(*reg) +
                                      (reg->hasFlag(Node_Register::IS_BOUND_TO_MEMORY) ? "M]" : "]");
            writeNode(out, m_boxes.at(reg), label, "box", REGISTER_COLOUR);
        }
        for (const auto& [ends, lines] : m_edgeLabels)
            writeEdge(out, ends.first, ends.second, lines);
    }

private:
    void growArea(const BaseNode* seed) {
        Area area;
        std::vector<const BaseNode*> pending{seed};
        while (!pending.empty()) {
            const BaseNode* node = pending.back();
            pending.pop_back();
            // Claims the node for the area that will be stored at this index. A node claimed
            // before is skipped, which ends the walk on loops and keeps each node in one area.
            // Registers and constants are turned away first, so they get no number here.
            if (node->is<Node_Register>() || node->is<Node_Constant>() || !m_boxes.emplace(node, m_areas.size()).second)
                continue;
            // A memory is recorded but not walked through, so it does not join the logic on its
            // two sides. The area number it has just received is replaced in `numberStorage`.
            if (node->is<Node_Memory>()) {
                m_memories.push_back(node);
                continue;
            }
            area.nodes.add(node);
            if (node->getGroup())
                area.groups.insert(node->getGroup());
            collectNeighbours(node, area, pending);
        }
        if (!area.nodes.empty())
            m_areas.push_back(std::move(area));
    }

    /// Adds the signal nodes around `node` to the area, and the nodes beyond them to `neighbours`.
    void collectNeighbours(const BaseNode* node, Area& area, std::vector<const BaseNode*>& neighbours) {
        const auto take = [&](const auto& visit) {
            if (!visit.isSignal()) {
                neighbours.push_back(visit.node());
                // Stops this branch at the first node that is not a signal; `growArea` carries on
                // from there if the node belongs to the area.
                visit.backtrack();
            } else if (m_subnet.contains(visit.node())) {
                area.nodes.add(visit.node());
            }
        };
        for (size_t i = 0; i < node->getNumInputPorts(); ++i) {
            for (const auto visit : BackwardExploration(portOf(node, i))) {
                // The area is part of the key because several areas may read one signal, and each
                // needs it among its nodes.
                if (visit.isSignal() && !m_signalsReadByArea.emplace(visit.node(), m_areas.size()).second)
                    break;
                take(visit);
            }
        }
        for (size_t i = 0; i < node->getNumOutputPorts(); ++i)
            for (const auto visit : ForwardExploration(portOf(node, i)))
                take(visit);
    }

    void numberStorage() {
        // With 3 areas, 1 memory and 2 registers, the areas keep 0 to 2, the memory gets 3, and
        // the registers get 4 and 5.
        size_t number = m_areas.size();
        for (const BaseNode* memory : m_memories)
            m_boxes[memory] = number++;
        for (const BaseNode* reg : m_registers)
            m_boxes[reg] = number++;
    }

    void linkMemory(const BaseNode* memory) {
        for (const NodePort consumer : memory->getDirectlyDriven(Node_Memory::Outputs::READ_DEPENDENCY)) {
            link(consumer.node, memory, "memory dependency");
            link(memory, consumer.node, "memory dependency");
        }
    }

    void linkRegister(const Node_Register* reg) {
        // The direct driver gives the edge its name, while the box is that of the first node
        // behind any signal nodes.
        for (const size_t input : {Node_Register::DATA, Node_Register::ENABLE})
            if (const NodePort driver = reg->getDriver(input); driver.node)
                link(reg->getNonSignalDriver(input).node, reg, driver.node->attemptInferOutputName(driver.port));
        for (const NodePort consumer : getNonSignalConsumers(portOf(reg, 0)))
            link(reg, consumer.node, reg->attemptInferOutputName(0) + '\n');
    }

    /// Adds `text` to the edge between the boxes of the two nodes, if both have one.
    void link(const BaseNode* from, const BaseNode* to, const std::string& text) {
        // Constants have no box, nor do registers outside the subnet, so their edges are dropped
        // here.
        if (!m_boxes.contains(from) || !m_boxes.contains(to))
            return;
        auto& lines = m_edgeLabels[{m_boxes.at(from), m_boxes.at(to)}];
        if (std::ranges::find(lines, text) == lines.end())
            lines.push_back(text);
    }

    [[nodiscard]] std::string areaLabel(size_t number) const {
        std::string label = "Area_" + std::to_string(number) + '\n';
        for (const NodeGroup* group : m_areas[number].groups)
            label += groupLine(*group);
        for (const BaseNode* node : m_areas[number].nodes)
            if (node->is<Node_Pin>())
                label += "io-pin: " + node->getName() + '\n';
        return label;
    }

    void writeEdge(std::ostream& out, size_t from, size_t to, const std::vector<std::string>& lines) const {
        std::string label;
        // The names of register outputs bring their own line break and the other lines do not, so
        // one is added only where it is missing.
        for (const std::string& line : lines)
            label += (label.empty() || label.ends_with('\n') ? "" : "\n") + line;
        // Numbers from the area count upwards are storage. With 3 areas, an edge from 3 to 5 is
        // heavy, which makes Graphviz favour a short and straight line, and one from 2 to 5 is
        // not.
        const bool betweenStorage = std::min(from, to) >= m_areas.size();
        out << "node_" << from << " -> node_" << to << " [ label=" << quote(label)
            << (betweenStorage ? " weight=1000];\n" : " weight=1];\n");
    }

    const ConstSubnet& m_subnet;
    std::vector<Area> m_areas;
    std::vector<const BaseNode*> m_memories;
    std::vector<const Node_Register*> m_registers;
    std::unordered_map<const BaseNode*, size_t> m_boxes;
    /// Ends the walk on a loop of signal nodes, and on a chain that the area reads in many places.
    std::set<std::pair<const BaseNode*, size_t>> m_signalsReadByArea;
    std::map<std::pair<size_t, size_t>, std::vector<std::string>> m_edgeLabels;
};

} // namespace

} // namespace tsvl::hlim::dot

void tsvl::DotExport::writeMergedDotFile(const hlim::Circuit& circuit, const hlim::ConstSubnet& subnet) const {
    const hlim::dot::MergedDrawing drawing(subnet);
    hlim::dot::writeGraph(m_destination, [&](std::ostream& out) { drawing.write(out); });

    for (size_t i = 0; i < drawing.areas().size(); ++i) {
        // For "out/top.dot" the first stem is "out/area_0".
        const std::string stem = (m_destination.parent_path() / "area_").string() + std::to_string(i);
        const DotExport area(stem + ".dot");
        // A new export does not merge, so this gives the detailed drawing and does not come back
        // here.
        area(circuit, drawing.areas()[i].nodes);
        area.runGraphViz(stem + ".svg");
    }
}
