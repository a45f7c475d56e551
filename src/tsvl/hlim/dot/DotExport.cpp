/*
 * Chooses which drawing a call gets, and runs Graphviz on the file that results. The call
 * operators end in the detailed or the merged writer, and `runGraphViz` then reads the destination
 * given at construction, so a drawing must be written before it is rendered. The two free
 * functions do both in that order, with one stem for both files.
 */
#include "tsvl/hlim/dot/DotExport.h"

#include "tsvl/hlim/Circuit.h"

#include <array>
#include <cerrno>
#include <iostream>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tsvl {

namespace {

/// Laying out a large circuit takes hours, and would hold back the error that the drawing illustrates.
constexpr rlim_t RENDER_SECONDS = 30;

} // namespace

void DotExport::operator()(const hlim::Circuit& circuit, const hlim::ConstSubnet& subnet) const {
    if (m_mergeCombinational)
        writeMergedDotFile(circuit, subnet);
    else
        writeDotFile(circuit, subnet, nullptr, nullptr);
}

void DotExport::operator()(const hlim::Circuit& circuit, const hlim::NodeGroup* group) const {
    // A group gives the detailed drawing even after `mergeCombinational`.
    if (group)
        writeDotFile(circuit, hlim::ConstSubnet::all(circuit), group, nullptr);
    else
        (*this)(circuit, hlim::ConstSubnet::all(circuit));
}

void DotExport::operator()(const hlim::Circuit& circuit, const hlim::ConstSubnet& subnet,
                           const hlim::SignalDelay& delays) const {
    writeDotFile(circuit, subnet, nullptr, &delays);
}

void DotExport::runGraphViz(const std::filesystem::path& svgPath) const {
    // An absolute path cannot be taken for an option.
    const std::filesystem::path input = absolute(m_destination);
    const std::filesystem::path output = absolute(svgPath);
    const std::array<const char*, 6> arguments{"dot", "-Tsvg", input.c_str(), "-o", output.c_str(), nullptr};

    pid_t child = 0;
    if (posix_spawnp(&child, arguments[0], nullptr, nullptr, const_cast<char* const*>(arguments.data()), environ) != 0)
        return;
    // The limit counts processor time, not waiting. Until `waitpid` collects the child, its number
    // cannot pass to another process, so `prlimit` cannot hit a stranger even if `dot` has already
    // ended.
    const rlimit limit{RENDER_SECONDS, RENDER_SECONDS};
    prlimit(child, RLIMIT_CPU, &limit, nullptr);
    // A signal handler can interrupt the wait; giving up then would leave a zombie and perhaps an
    // unfinished SVG.
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR)
        continue;
}

void visualize(const hlim::Circuit& circuit, const std::string& stem, const hlim::NodeGroup* group) {
    const DotExport drawing(stem + ".dot");
    drawing(circuit, group);
    drawing.runGraphViz(stem + ".svg");
}

void drawForDiagnosis(const hlim::Circuit& circuit, const hlim::ConstSubnet& subnet, const std::string& stem) {
    try {
        const DotExport drawing(stem + ".dot");
        drawing(circuit, subnet);
        drawing.runGraphViz(stem + ".svg");
    } catch (const std::exception& error) {
        std::cout << "Warning: " << error.what() << '\n';
    }
}

} // namespace tsvl
