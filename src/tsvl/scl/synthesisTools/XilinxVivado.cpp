/*
 * Writes the Tcl and XDC files for Vivado and translates attributes into those it knows. Path
 * constraints take two steps: prepareCircuit first marks the drivers at both ends of a path as not
 * to be merged, which the attributes then carry into the VHDL, and writeConstraintFile later looks
 * up the nets by name. The project script reads the sources, the testbenches with their data and
 * the constraints, with paths relative to its own directory.
 */
#include "tsvl/scl/synthesisTools/XilinxVivado.h"

#include "tsvl/export/vhdl/AST.h"
#include "tsvl/export/vhdl/BaseTestbenchRecorder.h"
#include "tsvl/export/vhdl/VHDLExport.h"
#include "tsvl/files/OutputFile.h"
#include "tsvl/hlim/Circuit.h"
#include "tsvl/hlim/supportNodes/Node_Attributes.h"
#include "tsvl/hlim/supportNodes/Node_PathAttributes.h"
#include "tsvl/postprocessing/optimization/PassTools.h"
#include "tsvl/scl/synthesisTools/Tcl.h"
#include "tsvl/utils/Exceptions.h"
#include "tsvl/utils/Text.h"

namespace tsvl {
namespace {

using hlim::Node_PathAttributes;

// Goes from the net in $net_start, set by writeNetLookup, back to the cell that drives it and on
// to that cell's clock pin, because a timing path starts at the clock pin of a register.
constexpr std::string_view FIND_START_PIN = R"(# get driver pin(s)
set pin_start [get_pin -of_object $net_start -filter {DIRECTION == OUT && IS_LEAF} ]
# get driver(s)
set cell_start [get_cells -of_object $pin_start]
# get clock pin
set cell_start_clk_pin [get_pin -of_object $cell_start -filter {IS_CLOCK}]

)";

// Finds the driving cell as for the start, but takes its data input, where a timing path ends. The
// pin name "D" means that this end has to be a flip-flop.
constexpr std::string_view FIND_END_PIN = R"(# get driver pin(s)
set pin_end [get_pin -of_object $net_end -filter {DIRECTION == OUT && IS_LEAF} ]
# get driver(s)
set cell_end [get_cells -of_object $pin_end]
# get input data pin
set cell_end_input_pin [get_pin -of_object $cell_end -filter {DIRECTION == IN && REF_PIN_NAME == "D"}]
)";

// Relies on the variables that FIND_START_PIN and FIND_END_PIN have set just before.
constexpr std::string_view SET_FALSE_PATH = R"(# set false path
set_false_path -from $cell_start_clk_pin -to $cell_end_input_pin
)";

// Every line is a Tcl comment, so the script itself neither changes the settings of a run nor
// starts one.
constexpr std::string_view SCRIPT_FOOTER = R"(
# set_property -name {steps.synth_design.args.more options} -value {-mode out_of_context} -objects [get_runs * -filter IS_SYNTHESIS]

# reset_run [get_runs * -filter IS_SYNTHESIS]
# launch_runs [get_runs * -filter IS_IMPLEMENTATION]
)";

// The value is quoted as a VHDL string literal because it ends up in an attribute of the exported
// code, not in a Tcl file.
ResolvedAttribute stringAttribute(std::string_view value) {
    return {"string", utils::quoteVhdl(value)};
}

// The role becomes part of the variable name, so it has to be "start" or "end" to give the
// $net_start and $net_end that the lookup texts read. A vector is matched with all its bits
// through "[*]".
void writeNetLookup(std::ostream& stream, std::string_view role, const std::string& name, hlim::NodePort driver) {
    stream << "# get net of " << role << " signal, must be KEEP\n";
    stream << "set net_" << role << " [get_nets " << quoteTclName(name, outputIsBVec(driver) ? "[*]" : "") << "]\n";
}

/// Vivado takes a list of files, and would split a name with a blank once more. `plainQuote` is put around any other.
std::string fileList(const std::filesystem::path& file, const std::string& plainQuote = {}) {
    const std::string word = quoteTcl(file.generic_string());
    // An unchanged word is a plain one. "a b.vhd" becomes [list "a b.vhd"], a list with a single
    // element, while "a.vhd" stays bare or gets plainQuote on both sides.
    return word == file.generic_string() ? plainQuote + word + plainQuote : "[list " + word + ']';
}

} // namespace

// Has to run before the attributes are resolved: resolveSignalAttributes turns the mark into
// DONT_TOUCH, without which synthesis could remove or rename the nets that the constraint file
// looks up. An end without a driver is skipped.
void XilinxVivado::prepareCircuit(hlim::Circuit& circuit) {
    for (const Node_PathAttributes* path : hlim::nodesOfClass<Node_PathAttributes>(circuit))
        for (const size_t input : {Node_PathAttributes::START, Node_PathAttributes::END})
            if (const hlim::NodePort driver = path->getNonSignalDriver(input); driver.node)
                circuit.findOrCreateAttribNode(driver)->getAttribs().allowMerging = false;
}

void XilinxVivado::resolveRegisterAttributes(const hlim::RegisterAttributes& attributes, ResolvedAttributes& resolved) {
    using enum hlim::RegisterAttributes::UsageType;
    // Vivado expects the strings "yes" and "no" here. DONT_CARE adds no attribute and leaves the
    // choice to synthesis.
    for (const auto& [name, usage] : {std::pair{"extract_enable", attributes.registerEnablePinUsage},
                                      std::pair{"extract_reset", attributes.registerResetPinUsage}})
        if (usage != DONT_CARE)
            addAttribute(resolved, name, stringAttribute(usage == USE ? "yes" : "no"));
    addUserDefinedVendorAttributes(attributes, resolved);
}

void XilinxVivado::resolveSignalAttributes(const hlim::SignalAttributes& attributes, ResolvedAttributes& resolved) {
    if (attributes.maxFanout)
        addAttribute(resolved, "max_fanout", {"integer", std::to_string(*attributes.maxFanout)});
    // ASYNC_REG marks the registers of a synchronizer, which Vivado then places close together,
    // and DONT_TOUCH keeps them from being optimized.
    if (attributes.clockDomainCrossing == true) {
        addAttribute(resolved, "ASYNC_REG", stringAttribute("true"));
        addAttribute(resolved, "DONT_TOUCH", stringAttribute("true"));
    }
    // Without SHREG_EXTRACT "no", a chain of registers could be packed into a shift-register
    // primitive. XilinxMemory::buildLaterRegister depends on this for its latency stages. If the
    // signal also crosses clock domains, DONT_TOUCH is requested twice with the same value.
    if (attributes.allowMerging == false) {
        addAttribute(resolved, "SHREG_EXTRACT", stringAttribute("no"));
        addAttribute(resolved, "DONT_TOUCH", stringAttribute("true"));
    }
    addUserDefinedVendorAttributes(attributes, resolved);
}

void XilinxVivado::resolveMemoryAttributes(const hlim::MemoryAttributes& attributes, ResolvedAttributes& resolved) {
    if (attributes.noConflicts)
        addAttribute(resolved, "RW_ADDR_COLLISION", stringAttribute("no"));
    addUserDefinedVendorAttributes(attributes, resolved);
}

void XilinxVivado::writeConstraintFile(const vhdl::VHDLExport& vhdlExport, const hlim::Circuit& circuit,
                                       const std::string& filename) {
    utils::OutputFile file(vhdlExport.outputs(), vhdlExport.getDestinationPath() / filename);
    // Writes one self-contained block for each path. The Tcl variables are set anew in each block,
    // so the order within it counts: a net must be looked up before the text that searches for its
    // pins, and both ends must be known before a constraint uses them.
    const auto writePath = [&](const Node_PathAttributes* path, const std::string& start, const std::string& end) {
        const hlim::PathAttributes& attribs = path->getAttribs();
        writeNetLookup(file, "start", start, path->getDriver(Node_PathAttributes::START));
        file << FIND_START_PIN;
        writeNetLookup(file, "end", end, path->getDriver(Node_PathAttributes::END));
        file << FIND_END_PIN;
        if (attribs.falsePath)
            file << SET_FALSE_PATH;
        // A multi-cycle count other than 0 ends the export with an error instead of being dropped
        // silently.
        TSVL_CHECK(attribs.multiCycle == 0, "Not implemented yet!");
        // The placeholders in the user's own constraints stand for the cells, not the pins, and
        // are replaced by the variables that the lookup texts have set.
        replacePathPlaceholders(file, attribs, "$cell_start", "$cell_end");
    };
    forEachPathAttribute(vhdlExport, circuit, writePath);
    file.close();
}

void XilinxVivado::writeClocksFile(const vhdl::VHDLExport& vhdlExport, const hlim::Circuit&,
                                   const std::string& filename) {
    utils::OutputFile file(vhdlExport.outputs(), vhdlExport.getDestinationPath() / filename);
    writeCreateClock(*vhdlExport.getAST(), file);
    file.close();
}

void XilinxVivado::writeVhdlProjectScript(const vhdl::VHDLExport& vhdlExport, const std::string& filename) {
    const std::string& library = vhdlExport.getLibrary();
    const std::string readVhdl =
        "read_vhdl -vhdl2008 " + (library.empty() ? "" : "-library " + quoteTcl(library) + ' ');
    // The script lies with the design, so testbenches and their data files have to be reached from
    // the destination directory.
    const std::filesystem::path testbenches =
        relativeDirectory(vhdlExport.getDestinationPath(), vhdlExport.getTestbenchDestination());

    utils::OutputFile script(vhdlExport.outputs(), vhdlExport.getDestinationPath() / filename);
    for (const std::filesystem::path& source : sourceFiles(vhdlExport, true, false))
        script << readVhdl << fileList(source) << '\n';
    // Each testbench is read after the design it instantiates, followed by the data files it needs
    // in simulation.
    for (const auto& recorder : vhdlExport.getTestbenchRecorders()) {
        script << readVhdl << fileList(vhdlExport.getAST()->getFilename(testbenches, recorder->getName())) << '\n';
        for (const std::string& data : recorder->getAuxiliaryDataFiles())
            script << "add_files " << fileList(testbenches / data, "\"") << '\n';
    }
    // Either name may be empty, and a "read_xdc" without a file would be an error.
    for (const std::string& constraints : {vhdlExport.getConstraintsFilename(), vhdlExport.getClocksFilename()})
        if (!constraints.empty())
            script << "read_xdc " << fileList(constraints) << '\n';
    script << SCRIPT_FOOTER;
    script.close();
}

} // namespace tsvl
