#include "tsvl/export/vhdl/VHDLExport.h"

#include "tsvl/export/SynthesisTool.h"
#include "tsvl/export/vhdl/AST.h"
#include "tsvl/export/vhdl/DefaultCodeFormatting.h"
#include "tsvl/export/vhdl/InstantiationTemplate.h"
#include "tsvl/export/vhdl/Syntax.h"
#include "tsvl/utils/Exceptions.h"

namespace tsvl::vhdl {

VHDLExport::VHDLExport(std::filesystem::path destination, std::filesystem::path testbenchDestination)
    : m_destination(std::move(destination)), m_testbenchDestination(std::move(testbenchDestination)),
      m_formatting(std::make_unique<DefaultCodeFormatting>()) {}

VHDLExport::VHDLExport(std::filesystem::path destination) : VHDLExport(std::move(destination), {}) {
    m_testbenchDestination = getDestinationPath();
}

VHDLExport::~VHDLExport() = default;

VHDLExport& VHDLExport::setSynthesisTool(std::unique_ptr<SynthesisTool> tool) {
    m_synthesisTool = std::move(tool);
    return *this;
}

VHDLExport& VHDLExport::setFormatting(std::unique_ptr<CodeFormatting> formatting) {
    m_formatting = std::move(formatting);
    return *this;
}

VHDLExport& VHDLExport::setLibrary(std::string library) {
    m_library = std::move(library);
    return *this;
}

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

std::filesystem::path VHDLExport::getDestinationPath() const {
    if (!isSingleFileExport())
        return m_destination;
    return m_destination.has_parent_path() ? m_destination.parent_path() : ".";
}

void VHDLExport::exportCircuit(hlim::Circuit& circuit) {
    TSVL_CHECK(m_formatting && m_synthesisTool);
    TSVL_DESIGN_CHECK(m_library.empty() || isUsableIdentifier(m_library),
                      "The library name '" + m_library + "' is not a VHDL identifier, or is reserved.");
    for (const std::filesystem::path& directory : {getDestinationPath(), m_testbenchDestination})
        if (!directory.empty())
            std::filesystem::create_directories(directory);

    m_synthesisTool->prepareCircuit(circuit);
    writeDesign(circuit);
    writeToolFiles(circuit);
    if (!m_instantiationTemplatePath.empty())
        writeInstantiationTemplate(*m_ast, m_library, m_instantiationTemplatePath);
}

void VHDLExport::writeDesign(const hlim::Circuit& circuit) {
    m_ast = std::make_unique<AST>(*m_formatting, *m_synthesisTool);
    if (!m_interfacePackageContent.empty())
        m_ast->createInterfacePackage(m_interfacePackageContent);
    m_ast->convert(circuit, m_library);
    m_ast->writeVHDL(m_destination);
}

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
