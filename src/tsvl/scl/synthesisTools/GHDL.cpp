/*
 * Writes a shell script that analyses the design sources and then analyses, elaborates and runs
 * each testbench in turn. The commands go through a shell function of the script's own, which
 * turns a design that never settles into a failure, and "set -e" then ends the script. Paths are
 * relative to the testbench directory, where the script lies.
 */
#include "tsvl/scl/synthesisTools/GHDL.h"

#include "tsvl/export/vhdl/AST.h"
#include "tsvl/export/vhdl/BaseTestbenchRecorder.h"
#include "tsvl/export/vhdl/VHDLExport.h"
#include "tsvl/files/OutputFile.h"

namespace tsvl {
namespace {

// The function hides the program of the same name, so "command" is needed to reach the real one
// instead of recursing. With "|| result=$?" a failing run does not end the script at once under
// "set -e": the captured report is printed first, and the return value stops the script
// afterwards.
constexpr std::string_view SCRIPT_HEAD = R"(set -e
# On its own, GHDL exits with 0 when it gives up on a design that never settles.
ghdl() {
    result=0
    report=$(command ghdl "$@") || result=$?
    [ -z "$report" ] || printf '%s\n' "$report"
    case $report in *"by --stop-delta"*) result=1 ;; esac
    return $result
}
)";

/// `path` as one word of a shell command that GHDL takes for neither an option nor a response file.
std::string quotePath(const std::filesystem::path& path) {
    const std::string text = path.string();
    std::string word = text.starts_with('-') || text.starts_with('@') ? "\"./" : "\"";
    for (const char c : text) {
        // These four characters keep a meaning between double quotes in a shell. A file "-a$b.vhd"
        // becomes "./-a\$b.vhd" within its quotes.
        if (c == '"' || c == '\\' || c == '$' || c == '`')
            word += '\\';
        word += c;
    }
    return word + '"';
}

} // namespace

// Without a file name for the project there is no script. The path has to match the one that
// writeStandAloneProject opens.
std::vector<std::filesystem::path> GHDL::writtenFiles(const vhdl::VHDLExport& vhdlExport) const {
    if (vhdlExport.getStandAloneProjectFilename().empty())
        return {};
    return {vhdlExport.getTestbenchDestination() / vhdlExport.getStandAloneProjectFilename()};
}

void GHDL::writeStandAloneProject(const vhdl::VHDLExport& vhdlExport, const std::string& filename) {
    // The names of the library and the testbenches need no quotes: the export accepts only VHDL identifiers.
    const std::string work = vhdlExport.getLibrary().empty() ? "" : "--work=" + vhdlExport.getLibrary() + ' ';
    const std::string options = "--std=08 --ieee=synopsys -frelaxed " + work;
    const std::filesystem::path designDirectory =
        relativeDirectory(vhdlExport.getTestbenchDestination(), vhdlExport.getDestinationPath());

    utils::OutputFile script(vhdlExport.outputs(), vhdlExport.getTestbenchDestination() / filename);
    script << SCRIPT_HEAD;
    // The order of the sources matters, as VHDL units must be analysed after those they depend on.
    for (const std::filesystem::path& source : sourceFiles(vhdlExport, true, false))
        script << "ghdl -a " << options << quotePath(designDirectory / source) << '\n';

    for (const auto& recorder : vhdlExport.getTestbenchRecorders()) {
        const std::string& unit = recorder->getName();
        // The empty directory gives the bare file name, which is enough beside the script.
        script << "ghdl -a " << options << quotePath(vhdlExport.getAST()->getFilename({}, unit)) << '\n';
        script << "ghdl -e " << options << unit << '\n';
        script << "ghdl -r --std=08 " << work << unit << " --ieee-asserts=disable --vcd=" << unit
               << "_signals.vcd --wave=" << unit << "_signals.ghw\n";
    }
    script.close();
}

} // namespace tsvl
