/*
 * Runs a VHDL export in stages: `prepare` checks the names and builds and renders the syntax tree,
 * `plannedFiles` tells which files will result, `write` puts them out and `finish` completes the
 * testbenches. `exportCircuit` does all but the last with an output set of its own. Settings and
 * testbench requests belong before `prepare`, which validates them. After `write` the recorders go
 * on working as simulator callbacks, using the syntax tree and the output set, so both must stay
 * alive until they are done.
 */
#include "tsvl/export/vhdl/VHDLExport.h"

#include "tsvl/export/DefaultSynthesisTool.h"
#include "tsvl/export/vhdl/AST.h"
#include "tsvl/export/vhdl/DefaultCodeFormatting.h"
#include "tsvl/export/vhdl/FileBasedTestbenchRecorder.h"
#include "tsvl/export/vhdl/InstantiationTemplate.h"
#include "tsvl/export/vhdl/Syntax.h"
#include "tsvl/export/vhdl/TestbenchRecorder.h"
#include "tsvl/files/FilePlaces.h"
#include "tsvl/files/OutputFile.h"
#include "tsvl/files/OutputSet.h"
#include "tsvl/simulation/Simulator.h"
#include "tsvl/utils/Exceptions.h"
#include "tsvl/utils/Text.h"

#include <set>

namespace tsvl::vhdl {

// Formatting and synthesis tool start with defaults, so their setters are optional.
VHDLExport::VHDLExport(std::filesystem::path destination, std::filesystem::path testbenchDestination)
    : m_destination(std::move(destination)), m_testbenchDestination(std::move(testbenchDestination)),
      m_formatting(std::make_unique<DefaultCodeFormatting>()),
      m_synthesisTool(std::make_unique<DefaultSynthesisTool>()) {}

VHDLExport::VHDLExport(std::filesystem::path destination) : VHDLExport(std::move(destination), {}) {
    // Set in the body because the path comes from the object itself, whose members the delegated
    // constructor has filled by now.
    m_testbenchDestination = getDestinationPath();
}

// Defaulted here, where the includes give the complete types that the unique_ptr members need for
// deletion.
VHDLExport::~VHDLExport() = default;

// Takes ownership. A null tool is accepted here and refused by `prepare`.
VHDLExport& VHDLExport::setSynthesisTool(std::unique_ptr<SynthesisTool> tool) {
    m_synthesisTool = std::move(tool);
    return *this;
}

VHDLExport& VHDLExport::setFormatting(std::unique_ptr<CodeFormatting> formatting) {
    m_formatting = std::move(formatting);
    return *this;
}

// An empty name skips the identifier check in `prepare`.
VHDLExport& VHDLExport::setLibrary(std::string library) {
    m_library = std::move(library);
    return *this;
}

// As with the other filenames below, an empty one means that the file is neither asked of the tool
// nor written.
VHDLExport& VHDLExport::setProjectFilename(std::string filename) {
    m_projectFilename = std::move(filename);
    return *this;
}

VHDLExport& VHDLExport::setStandAloneProjectFilename(std::string filename) {
    m_standAloneProjectFilename = std::move(filename);
    return *this;
}

VHDLExport& VHDLExport::setConstraintsFilename(std::string filename) {
    m_constraintsFilename = std::move(filename);
    return *this;
}

VHDLExport& VHDLExport::setClocksFilename(std::string filename) {
    m_clocksFilename = std::move(filename);
    return *this;
}

VHDLExport& VHDLExport::setInstantiationTemplatePath(std::filesystem::path path) {
    m_instantiationTemplatePath = std::move(path);
    return *this;
}

// Only notes the request: `prepare` checks the name and `write` creates the recorder. The
// simulator is kept as a pointer, so it must still exist then.
VHDLExport& VHDLExport::addTestbenchRecorder(sim::Simulator& simulator, std::string name, bool inlineTestVectors) {
    m_testbenchRequests.push_back({&simulator, std::move(name), inlineTestVectors});
    return *this;
}

void VHDLExport::exportCircuit(hlim::Circuit& circuit) {
    // Has to come first, since the planned files are read from the syntax tree it builds.
    prepare(circuit);
    std::vector<std::filesystem::path> files;
    for (const auto& [kind, path] : plannedFiles())
        files.push_back(path);
    // Held as a member, not a local, because recorders keep a pointer to the set and open files
    // through it after this method has returned.
    m_ownOutputs = std::make_unique<utils::OutputSet>(files);
    write(circuit, *m_ownOutputs);
}

void VHDLExport::prepare(hlim::Circuit& circuit) {
    TSVL_CHECK(m_formatting && m_synthesisTool);
    // Replacing m_ast below would destroy the tree that those recorders refer to.
    TSVL_CHECK(m_testbenchRecorders.empty(), "The recorders of the first export still use its syntax tree.");
    // All names are checked for validity before the tool gets the circuit, so a bad one fails with
    // the circuit untouched.
    TSVL_DESIGN_CHECK(m_library.empty() || isUsableIdentifier(m_library),
                      "The library name '" + m_library + "' is not a VHDL identifier, or is reserved or too long.");
    for (const TestbenchRequest& request : m_testbenchRequests)
        TSVL_DESIGN_CHECK(isUsableIdentifier(request.name),
                          "The testbench name '" + request.name +
                              "' is not a VHDL identifier, or is reserved or too long.");

    // Precedes the conversion, so that the tree is built from the circuit as the tool leaves it.
    m_synthesisTool->prepareCircuit(circuit);
    m_ast = std::make_unique<AST>(*m_formatting, *m_synthesisTool);
    if (!m_interfacePackageContent.empty())
        m_ast->createInterfacePackage(m_interfacePackageContent);
    m_ast->convert(circuit, m_library);

    // Clashes can be looked for only now that the conversion has named the design units.
    NamespaceScope& units = m_ast->getNamespaceScope();
    for (const TestbenchRequest& request : m_testbenchRequests) {
        // VHDL ignores case in identifiers, hence the lower case.
        TSVL_DESIGN_CHECK(!units.isNameInUse(utils::toLower(request.name)),
                          "The testbench name '" + request.name + "' is already that of another design unit.");
        // Also catches duplicates among the requests: of two named "tb", the first reserves the
        // name and the second fails the check above.
        units.reserveName(request.name);
    }
    m_ast->renderVHDL(m_destination);
}

std::vector<VHDLExport::PlannedFile> VHDLExport::plannedFiles() const {
    TSVL_CHECK(m_ast != nullptr, "The files are known once the circuit is prepared.");
    std::vector<PlannedFile> files;
    for (std::filesystem::path& path : m_ast->getFilesOfVHDL(m_destination))
        files.push_back({FileKind::DESIGN, std::move(path)});
    // A testbench with inline vectors is one file, any other two: one of each kind plans three
    // files.
    for (const auto& [simulator, name, inlineTestVectors] : m_testbenchRequests) {
        files.push_back({FileKind::TESTBENCH, m_ast->getFilename(m_testbenchDestination, name)});
        if (!inlineTestVectors)
            files.push_back(
                {FileKind::TESTBENCH, FileBasedTestbenchRecorder::vectorPath(m_testbenchDestination, name)});
    }
    // The tool is handed this export and names its files itself, so its answer has to match what
    // `writeToolFiles` makes it write.
    for (std::filesystem::path& path : m_synthesisTool->writtenFiles(*this))
        files.push_back({FileKind::TOOL, std::move(path)});
    if (!m_instantiationTemplatePath.empty())
        files.push_back({FileKind::TEMPLATE, m_instantiationTemplatePath});
    return files;
}

void VHDLExport::write(hlim::Circuit& circuit, utils::OutputSet& outputs) {
    TSVL_CHECK(m_ast != nullptr && m_testbenchRecorders.empty(), "A prepared circuit is written once.");
    // Comes before the first output, so a clash of paths leaves nothing half written.
    checkFilesDiffer();
    // Set before the steps below: `createRecorders` dereferences it, and `outputs` refuses to
    // answer while it is null. The set is not owned here.
    m_outputs = &outputs;
    m_ast->writeRenderedVHDL(outputs);
    createRecorders();
    writeToolFiles(circuit);
    if (!m_instantiationTemplatePath.empty())
        writeInstantiationTemplate(outputs, m_instantiationTemplatePath);
}

utils::OutputSet& VHDLExport::outputs() const {
    TSVL_CHECK(m_outputs != nullptr, "The export opens files only while it writes.");
    return *m_outputs;
}

std::vector<std::string> VHDLExport::getTestbenchNames() const {
    std::vector<std::string> names;
    for (const TestbenchRequest& request : m_testbenchRequests)
        names.push_back(request.name);
    return names;
}

void VHDLExport::writeInstantiationTemplate(utils::OutputSet& outputs, const std::filesystem::path& path) const {
    TSVL_CHECK(m_ast != nullptr);
    // The qualifier selects the free function; the bare name would find this member instead.
    vhdl::writeInstantiationTemplate(outputs, *m_ast, m_library, path);
}

// To be called once the simulations have run. An inline recorder that is merely destroyed swallows
// an error on closing its file, while here it reaches the caller.
void VHDLExport::finish() {
    for (const auto& recorder : m_testbenchRecorders)
        recorder->finish();
}

void VHDLExport::createRecorders() {
    for (const auto& [simulator, name, inlineTestVectors] : m_testbenchRequests) {
        if (inlineTestVectors)
            m_testbenchRecorders.push_back(
                std::make_unique<TestbenchRecorder>(*m_outputs, *m_ast, *simulator, m_testbenchDestination, name));
        else
            m_testbenchRecorders.push_back(std::make_unique<FileBasedTestbenchRecorder>(*m_outputs, *m_ast, *simulator,
                                                                                        m_testbenchDestination, name));
        // The simulator gets a raw pointer, while m_testbenchRecorders keeps ownership. Growth of
        // that vector moves only the unique_ptr, so the address stays valid.
        simulator->addCallbacks(m_testbenchRecorders.back().get());
    }
}

void VHDLExport::checkFilesDiffer() const {
    std::set<std::string> files;
    utils::FolderPlaces places;
    // Paths are compared by file identity rather than by spelling; `insert` reports false in
    // `second` for one already seen.
    for (const auto& [kind, path] : plannedFiles())
        TSVL_DESIGN_CHECK(files.insert(places.fileIdentity(path)).second,
                          "Two files of the export would be written to '" + utils::printable(path.string()) + "'.");
}

// Each file is written only if it was given a name, and the tool gets this export to read settings
// from.
void VHDLExport::writeToolFiles(const hlim::Circuit& circuit) {
    if (!m_constraintsFilename.empty())
        m_synthesisTool->writeConstraintFile(*this, circuit, m_constraintsFilename);
    if (!m_clocksFilename.empty())
        m_synthesisTool->writeClocksFile(*this, circuit, m_clocksFilename);
    if (!m_projectFilename.empty())
        m_synthesisTool->writeVhdlProjectScript(*this, m_projectFilename);
    if (!m_standAloneProjectFilename.empty())
        m_synthesisTool->writeStandAloneProject(*this, m_standAloneProjectFilename);
}

} // namespace tsvl::vhdl
