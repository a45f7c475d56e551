/*
 * Writes the Tcl and SDC files through which Quartus takes up an exported design, and translates
 * register and signal attributes into those Quartus knows. There are two separate ways in: a
 * script sourced in an open project, or a project of its own made of a project file, a settings
 * file and one ModelSim script for each testbench. The names of the extra files come from shared
 * helpers, so that writtenFiles reports the same paths that the writers open.
 */
#include "tsvl/scl/synthesisTools/IntelQuartus.h"

#include "tsvl/export/vhdl/AST.h"
#include "tsvl/export/vhdl/Entity.h"
#include "tsvl/export/vhdl/VHDLExport.h"
#include "tsvl/files/OutputFile.h"
#include "tsvl/scl/synthesisTools/QuartusPortDelays.h"
#include "tsvl/scl/synthesisTools/Tcl.h"

namespace tsvl {
namespace {

// The text ends inside an open "else" branch that SCRIPT_FOOTER closes. Whatever is written in
// between runs only if the working directory is the project directory, and may use $directory,
// which is set in that branch.
constexpr std::string_view SCRIPT_HEAD = R"tcl(
# This script is intended for adding the core to an existing project
#     1. Open the quartus tcl console (View->Utility Windows->Tcl Console) 
#     2. If necessary, change the current working directory to project directory ("cd [get_project_directory]")
#     3. Source this script ("source path/to/this/script.tcl"). Use a relative path to this script if you want files to be added with relative paths (recommended).


package require ::quartus::project

set projectDirectory [get_project_directory]
set currentDirectory [pwd]/

if {$currentDirectory != $projectDirectory} {
	puts "The current working directory must be the project directory!"
	puts "Current working directory: $currentDirectory"
	puts "Project directory: $projectDirectory"
} else {
	variable scriptLocation [info script]
	set directory [file dirname $scriptLocation]
	set pathType [file pathtype $directory]

	puts "The path to the script and files seems to be $directory so prepending filenames with this path."

	if {$pathType != "relative"} {
		puts "Warning: The files are prefixed with an absolute path which breaks the project if it is moved around. Source this tcl script with a relative path if you want relative paths in your project file!"
	}


)tcl";

// The assignments made by the script are saved to the settings of the project before the brace
// ends the "else" branch of SCRIPT_HEAD.
constexpr std::string_view SCRIPT_FOOTER = "\n\texport_assignments\n}\n";

// With virtual pins the ports of the top entity need no physical pins, so a design with more ports
// than the device has can still be compiled.
constexpr std::string_view SETTINGS_HEAD = R"(
set_global_assignment -name PROJECT_OUTPUT_DIRECTORY output_files
set_global_assignment -name VHDL_INPUT_VERSION VHDL_2008
set_instance_assignment -name VIRTUAL_PIN ON -to *
set_global_assignment -name ALLOW_REGISTER_RETIMING OFF
)";

// These commands act on a loaded simulation, so they have to follow "vsim". The two variables
// silence the warnings of the arithmetic packages, which undefined values at the start would
// otherwise set off.
constexpr std::string_view MODELSIM_FOOTER = R"(set StdArithNoWarnings 1
set NumericStdNoWarnings 1
add wave *
config wave -signalnamewidth 1
run -all
)";

// The blank at the end lets the name of the assignment follow directly.
constexpr std::string_view ASSIGN = "set_global_assignment -name ";

// The leading blank belongs to the option, so that it can be appended to a finished command.
// Without a library nothing is appended.
std::string libraryOption(const vhdl::VHDLExport& vhdlExport) {
    return vhdlExport.getLibrary().empty() ? "" : " -library " + quoteTcl(vhdlExport.getLibrary());
}

// Takes a copy, since replace_extension changes the path it is called on: "out/top.qsf" gives
// "out/top.qpf".
std::filesystem::path projectFileOf(const std::filesystem::path& settings) {
    return std::filesystem::path(settings).replace_extension(".qpf");
}

// For the testbench "tb.vhd" the script is "modelsim_tb.do" in the testbench directory. Both
// writtenFiles and writeModelSimScript call this, which keeps the report and the files in step.
std::filesystem::path modelSimScriptOf(const vhdl::VHDLExport& vhdlExport, const std::filesystem::path& testbench) {
    return vhdlExport.getTestbenchDestination() / ("modelsim_" + testbench.stem().string() + ".do");
}

} // namespace

IntelQuartus::IntelQuartus(std::string family, std::string device)
    : SynthesisTool({hlim::Attributes::ALL_VENDORS, "intel", "intel_quartus"}), m_family(std::move(family)),
      m_device(std::move(device)) {}

// Each of the two usages is written under two names with the same value. DONT_CARE writes neither,
// which leaves the choice to the tool, whereas "false" forbids the use of the dedicated pin.
void IntelQuartus::resolveRegisterAttributes(const hlim::RegisterAttributes& attributes, ResolvedAttributes& resolved) {
    using enum hlim::RegisterAttributes::UsageType;
    for (const auto& [name, usage] : {std::pair{"direct_enable", attributes.registerEnablePinUsage},
                                      std::pair{"syn_direct_enable", attributes.registerEnablePinUsage},
                                      std::pair{"direct_reset", attributes.registerResetPinUsage},
                                      std::pair{"syn_direct_reset", attributes.registerResetPinUsage}})
        if (usage != DONT_CARE)
            addAttribute(resolved, name, {"boolean", usage == USE ? "true" : "false"});
    addUserDefinedVendorAttributes(attributes, resolved);
}

void IntelQuartus::resolveSignalAttributes(const hlim::SignalAttributes& attributes, ResolvedAttributes& resolved) {
    if (attributes.maxFanout)
        addAttribute(resolved, "maxfan", {"integer", std::to_string(*attributes.maxFanout)});
    // Either wish alone is enough, and if both are present "keep" is still added only once. It
    // stops synthesis from removing the signal or absorbing it into other logic.
    if (attributes.clockDomainCrossing == true || attributes.allowMerging == false)
        addAttribute(resolved, "keep", {"boolean", "true"});
    addUserDefinedVendorAttributes(attributes, resolved);
}

void IntelQuartus::writeConstraintFile(const vhdl::VHDLExport& vhdlExport, const hlim::Circuit&,
                                       const std::string& filename) {
    // An empty file is written rather than none, because the project script and the settings file
    // refer to it whenever it has a name.
    utils::writeFile(vhdlExport.outputs(), vhdlExport.getDestinationPath() / filename, {});
}

void IntelQuartus::writeClocksFile(const vhdl::VHDLExport& vhdlExport, const hlim::Circuit&,
                                   const std::string& filename) {
    utils::OutputFile file(vhdlExport.outputs(), vhdlExport.getDestinationPath() / filename);
    // The clocks come first, since the port delays name them with "-clock" and SDC is read from
    // top to bottom.
    writeCreateClock(*vhdlExport.getAST(), file);
    writeQuartusPortDelays(*vhdlExport.getAST(), file);
    file.close();
}

void IntelQuartus::writeVhdlProjectScript(const vhdl::VHDLExport& vhdlExport, const std::string& filename) {
    // Passed to quoteTcl as a prefix, this is not escaped, so Tcl puts in the directory when the
    // script is sourced. "a.vhd" becomes $directory/a.vhd, and a name with a blank gets quotes
    // around the whole, in which the variable is still replaced.
    constexpr std::string_view DIRECTORY = "$directory/";
    utils::OutputFile script(vhdlExport.outputs(), vhdlExport.getDestinationPath() / filename);
    script << SCRIPT_HEAD;
    if (const std::string& constraints = vhdlExport.getConstraintsFilename(); !constraints.empty())
        script << "    " << ASSIGN << "SDC_FILE " << quoteTcl(constraints, DIRECTORY) << '\n';
    for (const std::filesystem::path& source : sourceFiles(vhdlExport, true, false))
        script << "    " << ASSIGN << "VHDL_FILE -hdl_version VHDL_2008 " << quoteTcl(source.string(), DIRECTORY)
               << libraryOption(vhdlExport) << '\n';
    script << SCRIPT_FOOTER;
    script.close();
}

// Adds to the files of the base class those that only a stand-alone project has. Without a name
// for the settings file neither the project file nor the ModelSim scripts are reported.
std::vector<std::filesystem::path> IntelQuartus::writtenFiles(const vhdl::VHDLExport& vhdlExport) const {
    std::vector<std::filesystem::path> files = SynthesisTool::writtenFiles(vhdlExport);
    if (const std::string& settings = vhdlExport.getStandAloneProjectFilename(); !settings.empty()) {
        files.push_back(projectFileOf(vhdlExport.getDestinationPath() / settings));
        for (const std::filesystem::path& testbench : sourceFiles(vhdlExport, false, true))
            files.push_back(modelSimScriptOf(vhdlExport, testbench));
    }
    return files;
}

void IntelQuartus::writeStandAloneProject(const vhdl::VHDLExport& vhdlExport, const std::string& filename) {
    const std::filesystem::path settings = vhdlExport.getDestinationPath() / filename;
    // The project file has no content of its own. Everything the project needs is in the settings
    // file with the same stem.
    utils::writeFile(vhdlExport.outputs(), projectFileOf(settings), {});
    writeSettingsFile(vhdlExport, settings);
    writeModelSimScript(vhdlExport);
}

// Unlike the script for an open project, this file lies in the project directory itself, so the
// sources are named relative to it without a prefix.
void IntelQuartus::writeSettingsFile(const vhdl::VHDLExport& vhdlExport, const std::filesystem::path& path) const {
    utils::OutputFile file(vhdlExport.outputs(), path);
    file << SETTINGS_HEAD;
    if (!m_device.empty())
        file << ASSIGN << "DEVICE " << quoteTcl(m_device) << '\n';
    // The family is quoted at all times, even if it is a plain word, so "Cyclone V" and a name
    // without a blank look alike. The device goes through quoteTcl, which adds quotes only when
    // needed.
    if (!m_family.empty())
        file << ASSIGN << "FAMILY \"" << escapeTcl(m_family) << "\"\n";
    file << ASSIGN << "TOP_LEVEL_ENTITY " << quoteTcl(vhdlExport.getAST()->getRootEntity()->getName()) << '\n';
    for (const std::string& constraints : {vhdlExport.getConstraintsFilename(), vhdlExport.getClocksFilename()})
        if (!constraints.empty())
            file << ASSIGN << "SDC_FILE " << quoteTcl(constraints) << '\n';
    for (const std::filesystem::path& source : sourceFiles(vhdlExport, true, false))
        file << ASSIGN << "VHDL_FILE " << quoteTcl(source.string()) << libraryOption(vhdlExport) << '\n';
    file.close();
}

void IntelQuartus::writeModelSimScript(const vhdl::VHDLExport& vhdlExport) {
    // ModelSim needs a library name both to compile into and to load from, so the default "work"
    // is spelled out here, while libraryOption leaves the option away.
    const std::string library = vhdlExport.getLibrary().empty() ? "work" : vhdlExport.getLibrary();
    // The scripts lie with the testbenches, so the design sources have to be reached from there.
    const std::filesystem::path designDirectory =
        relativeDirectory(vhdlExport.getTestbenchDestination(), vhdlExport.getDestinationPath());

    // Each script compiles the whole design before its testbench and so can be run alone, in any
    // order with the others.
    for (const std::filesystem::path& testbench : sourceFiles(vhdlExport, false, true)) {
        // The file stem doubles as the name of the unit to simulate, so a testbench file has to be
        // named after its entity.
        const std::string unit = testbench.stem();
        utils::OutputFile script(vhdlExport.outputs(), modelSimScriptOf(vhdlExport, testbench));
        for (const std::filesystem::path& source : sourceFiles(vhdlExport, true, false))
            script << "vcom -quiet -2008 -createlib -work " << quoteTcl(library) << ' '
                   << quoteTcl((designDirectory / source).string()) << '\n';
        script << "vcom -quiet -2008 -work " << quoteTcl(library) << ' ' << quoteTcl(testbench.string()) << '\n';
        // With the library "work" and the testbench "tb.vhd" this loads work.tb. The resolution of
        // a femtosecond keeps clock periods that are no whole number of picoseconds from being
        // rounded coarsely.
        script << "vsim -t fs " << quoteTcl(library + '.' + unit) << '\n' << MODELSIM_FOOTER;
        script.close();
    }
}

} // namespace tsvl
