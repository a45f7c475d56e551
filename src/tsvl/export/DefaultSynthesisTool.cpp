/*
 * Writes the constraints, the clocks and the list of sources as plain text, each into its own file
 * in the export's destination directory. The base class does the searching: `forEachPathAttribute`
 * finds the paths and their signal names, `sourceFiles` the order of the sources. The project
 * script only names the constraints and clocks files, which the other two writers produce.
 */
#include "tsvl/export/DefaultSynthesisTool.h"

#include "tsvl/export/vhdl/AST.h"
#include "tsvl/export/vhdl/BaseTestbenchRecorder.h"
#include "tsvl/export/vhdl/Entity.h"
#include "tsvl/export/vhdl/VHDLExport.h"
#include "tsvl/files/OutputFile.h"
#include "tsvl/hlim/supportNodes/Node_PathAttributes.h"

#include <iomanip>

namespace tsvl {

void DefaultSynthesisTool::writeConstraintFile(const vhdl::VHDLExport& vhdlExport, const hlim::Circuit& circuit,
                                               const std::string& filename) {
    utils::OutputFile file(vhdlExport.outputs(), vhdlExport.getDestinationPath() / filename);
    file << "# List of constraints:\n";
    const auto writePath = [&](const hlim::Node_PathAttributes* node, const std::string& start,
                               const std::string& end) {
        const hlim::PathAttributes& attributes = node->getAttribs();
        if (attributes.falsePath)
            file << "false path: " << start << " --- " << end << '\n';
        // Zero stands for no multi-cycle setting. A node may give both lines; with 2 cycles from
        // "a/x" to "b/y" this one reads "multi cycle(2): a/x --- b/y".
        if (attributes.multiCycle != 0)
            file << "multi cycle(" << attributes.multiCycle << "): " << start << " --- " << end << '\n';
        // The user's own texts follow as they are, with no line end added.
        replacePathPlaceholders(file, attributes, start, end);
    };
    forEachPathAttribute(vhdlExport, circuit, writePath);
    file.close();
}

void DefaultSynthesisTool::writeClocksFile(const vhdl::VHDLExport& vhdlExport, const hlim::Circuit&,
                                           const std::string& filename) {
    const vhdl::Entity& top = *vhdlExport.getAST()->getRootEntity();
    utils::OutputFile file(vhdlExport.outputs(), vhdlExport.getDestinationPath() / filename);
    file << "# List of clocks:\n";
    // The name is looked up in the top entity's scope, so it is the one used there. A clock of 100
    // MHz gives "period 10.000 ns".
    for (const hlim::Clock* clock : top.getInputClocks())
        file << "clock: " << top.getNamespaceScope().getClockName(clock).name << " period " << formatPeriod(*clock)
             << " ns\n";
    file.close();
}

void DefaultSynthesisTool::writeVhdlProjectScript(const vhdl::VHDLExport& vhdlExport, const std::string& filename) {
    utils::OutputFile file(vhdlExport.outputs(), vhdlExport.getDestinationPath() / filename);
    file << "# List of source files in dependency order:\n";
    // Design files only, since the testbenches get a section of their own below.
    for (const std::filesystem::path& source : sourceFiles(vhdlExport, true, false))
        file << source.string() << '\n';

    file << "# testbench files:\n";
    // Goes by the recorders, so a testbench is listed only once its recorder has been made,
    // whereas `sourceFiles` goes by the testbench names.
    for (const auto& recorder : vhdlExport.getTestbenchRecorders()) {
        file << "## testbench " << recorder->getName() << ":\n";
        file << std::quoted(vhdlExport.getAST()->getFilename({}, recorder->getName()).string()) << '\n';
    }

    file << "# List of constraints:\n";
    // An empty name is skipped, so it leaves no blank line.
    for (const std::string& constraints : {vhdlExport.getConstraintsFilename(), vhdlExport.getClocksFilename()})
        if (!constraints.empty())
            file << constraints << '\n';
    file.close();
}

} // namespace tsvl
