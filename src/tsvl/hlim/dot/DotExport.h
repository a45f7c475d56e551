#pragma once

#include "tsvl/hlim/Subnet.h"

#include <filesystem>
#include <string>

namespace tsvl {

/// Writes a circuit, or a part of it, as a Graphviz file for people to look at. A file that cannot be written throws a
/// runtime error.
class DotExport {
public:
    explicit DotExport(std::filesystem::path destination) : m_destination(std::move(destination)) {}

    /// Makes the calls without a group and without delays write the merged drawing.
    void mergeCombinational() { m_mergeCombinational = true; }

    void operator()(const hlim::Circuit& circuit, const hlim::ConstSubnet& subnet) const;
    /// The whole circuit, or what lies in and below `group`.
    void operator()(const hlim::Circuit& circuit, const hlim::NodeGroup* group = nullptr) const;
    /// Colours the edges by their delays.
    void operator()(const hlim::Circuit& circuit, const hlim::ConstSubnet& subnet,
                    const hlim::SignalDelay& delays) const;

    /// The detailed drawing: every node, with the groups from `group` down as clusters. Both pointers may be null.
    void writeDotFile(const hlim::Circuit& circuit, const hlim::ConstSubnet& subnet, const hlim::NodeGroup* group,
                      const hlim::SignalDelay* delays) const;

    /// The merged drawing: registers, memories, and one box for each area of logic between them. The areas get
    /// detailed drawings "area_N.dot" and "area_N.svg" beside the destination.
    void writeMergedDotFile(const hlim::Circuit& circuit, const hlim::ConstSubnet& subnet) const;

    /// Renders the written file with the program `dot`. If that is missing, fails or takes too long, the DOT file is
    /// all there is.
    void runGraphViz(const std::filesystem::path& svgPath) const;

private:
    std::filesystem::path m_destination;
    bool m_mergeCombinational = false;
};

/// Writes the detailed drawing to `stem` + ".dot" and renders it to `stem` + ".svg".
void visualize(const hlim::Circuit& circuit, const std::string& stem, const hlim::NodeGroup* group = nullptr);

/// The same for the nodes that an error is about. A failure only prints a warning, so that it cannot hide that error.
void drawForDiagnosis(const hlim::Circuit& circuit, const hlim::ConstSubnet& subnet, const std::string& stem);

} // namespace tsvl
