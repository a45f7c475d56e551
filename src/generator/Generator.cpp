#include "generator/Generator.h"

#include "generator/OutputChecks.h"
#include "generator/documentation/ConfigurationSummary.h"
#include "tsvl/export/vhdl/AST.h"
#include "tsvl/export/vhdl/Entity.h"
#include "tsvl/export/vhdl/QuorvaneCodeFormatting.h"
#include "tsvl/export/vhdl/Syntax.h"
#include "tsvl/frontend/tech/TargetTechnology.h"
#include "tsvl/hlim/Clock.h"
#include "tsvl/hlim/NodeGroup.h"
#include "tsvl/reporting/Html.h"
#include "tsvl/reporting/InterfaceDocumentation.h"
#include "tsvl/scl/arch/FromConfig.h"
#include "tsvl/scl/arch/general/FPGADevice.h"
#include "tsvl/scl/synthesisTools/GHDL.h"
#include "tsvl/scl/synthesisTools/IntelQuartus.h"
#include "tsvl/scl/synthesisTools/XilinxVivado.h"
#include "tsvl/utils/ConfigTree.h"
#include "tsvl/utils/Text.h"
#include "tsvl/utils/Trace.h"

#include <iostream>

using namespace tsvl;
using utils::YamlConfigTree;

namespace {

constexpr uint64_t DEFAULT_FREQUENCY_IN_HZ = 100'000'000;

void readOutputSettings(const YamlConfigTree& section, bool& enabled, std::filesystem::path& path) {
    enabled = !section["disable"].as(!enabled);
    path = section["path"].as(path.string());
}

/// A configured name is never cut, so the longest name made of one has to keep within the export's identifiers.
utils::NameLengthLimit configuredNames() {
    return {vhdl::MAX_IDENTIFIER_LENGTH, testbenchName("", DEMONSTRATION_RUN).size()};
}

/// The export would have to change such a name, and scripts and documentation would no longer fit the VHDL.
void checkIdentifier(std::string_view setting, const std::string& name) {
    utils::checkConfiguredNameLength(setting, name, configuredNames());
    if (!vhdl::isUsableIdentifier(name))
        throw std::runtime_error(std::string(setting) + " '" + name +
                                 "' is not a VHDL basic identifier, or is reserved or too long");
}

/// Which names the inner entities and the packages take is known only once they are exported.
void checkNamesWereKept(const vhdl::Entity& top, const std::string& library) {
    const auto check = [](const std::string& configured, const std::string& exported) {
        if (exported != configured)
            throw std::runtime_error("the name '" + configured + "' is taken by a part of the generated VHDL");
    };

    check(library, top.getName());
    for (const hlim::Clock* clock : top.getInputClocks())
        check(clock->getName(), top.getNamespaceScope().getClockName(clock).name);
    for (const hlim::Clock* clock : top.getInputResets())
        check(clock->getResetName(), top.getNamespaceScope().getResetName(clock).name);
}

std::unique_ptr<SynthesisTool> makeQuartus(const TargetTechnology& technology) {
    if (const auto* device = dynamic_cast<const scl::arch::FPGADevice*>(&technology))
        return std::make_unique<IntelQuartus>(device->getFamily(), device->getDevice());
    return std::make_unique<IntelQuartus>();
}

} // namespace

std::string testbenchName(std::string_view library, std::string_view run) {
    return "TB_" + std::string(library) + '_' + std::string(run);
}

Generator::Generator(const YamlConfigTree& config, std::string title, std::string name)
    : m_config(config), m_title(std::move(title)) {
    m_settings.library = std::move(name);
    readSettings();
    setupTargetTechnology();
    hlim::NodeGroup::clearConfigTree();
    hlim::NodeGroup::setConfigTree(m_config["instance"], configuredNames());
    addDefaultClock();
    checkOutputs(m_settings);
}

Generator::~Generator() = default;

void Generator::readSettings() {
    readVhdlSettings(m_config["vhdl"]);
    m_settings.synthesisTool = m_config["synthesis_tool"].as(m_settings.synthesisTool);
    readOutputSettings(m_config["doc"], m_settings.docEnabled, m_settings.docPath);
    readOutputSettings(m_config["waveforms"], m_settings.waveformsEnabled, m_settings.waveformsPath);
    readFuzzingTestSettings(m_config["fuzzing_test"]);
    readClocks(m_config["clocks"]);
}

void Generator::readVhdlSettings(const YamlConfigTree& vhdl) {
    readOutputSettings(vhdl, m_settings.vhdlEnabled, m_settings.vhdlPath);
    const std::filesystem::path& path = m_settings.vhdlPath;
    const std::filesystem::path directory = path.has_extension() ? path.parent_path() : path;
    m_settings.testbenchPath = vhdl["testbench_path"].as(directory.string());

    m_settings.library = vhdl["library"].as(m_settings.library);
    checkIdentifier("vhdl/library", m_settings.library);

    const std::filesystem::path defaultTemplate = directory / (m_settings.library + "_inst.vhd");
    const std::string templatePath = vhdl["instantiation_template_vhdl"].as(defaultTemplate.string());
    if (!utils::equalsIgnoringCase(templatePath, "No"))
        m_settings.instantiationTemplate = templatePath;
}

void Generator::readFuzzingTestSettings(const YamlConfigTree& fuzzingTest) {
    auto& [numBatches, numCyclesPerBatch, reportProgress] = m_settings.fuzzingTest;
    numBatches = fuzzingTest["num_batches"].as(numBatches);
    numCyclesPerBatch = fuzzingTest["num_cycles_per_batch"].as(numCyclesPerBatch);
    reportProgress = fuzzingTest["report_progress"].as(reportProgress);
}

void Generator::readClocks(const YamlConfigTree& clocks) {
    for (const auto& [name, entry] : clocks.mapEntries()) {
        ClockConfig& clock = m_settings.clocks.emplace_back();
        clock.m_name = name;
        clock.loadConfig(entry);
        checkIdentifier("clock name", name);
        if (clock.m_resetName)
            checkIdentifier("clocks/" + name + "/reset_name", *clock.m_resetName);
        utils::TraceLine() << "found " << clock;
    }
}

void Generator::setupTargetTechnology() {
    if (const YamlConfigTree technology = m_config["target_technology"]; technology.isDefined() && !technology.isNull())
        m_design.setTargetTechnology(scl::arch::technologyFromConfig(technology));
}

void Generator::addDefaultClock() {
    if (m_settings.clocks.empty()) {
        utils::TraceLine() << "no clock found, use default clock settings.";
        m_settings.clocks.push_back({.m_name = "clock"});
    }
    if (auto& frequency = m_settings.clocks.front().m_absoluteFrequency; !frequency) {
        utils::TraceLine() << "no clock period specified, use 100 MHz for simulation and export.";
        frequency = DEFAULT_FREQUENCY_IN_HZ;
    }
}

void Generator::run() {
    reporting::InterfaceDocumentation docu(m_settings.docPath);
    writeInterfaceDocu(docu);
    buildCore();
    // Everything has read its settings by now, and the simulations can take long.
    for (const std::string& warning : m_config.warnings())
        std::cout << "Warning: " << warning << '\n';

    // The export comes first, so that its testbench recorders see the simulations.
    if (m_settings.vhdlEnabled) {
        m_vhdlExport.emplace(m_settings.vhdlPath, m_settings.testbenchPath).setLibrary(m_settings.library);
        exportDesign();
        writeVhdlOutput(m_settings, [&] { m_vhdlExport->exportCircuit(m_design.getCircuit()); });
        checkNamesWereKept(*m_vhdlExport->getAST()->getRootEntity(), m_settings.library);
    }
    const size_t numFailedChecks = runSimulations();
    if (m_vhdlExport)
        m_vhdlExport->finish();

    finishDocu(docu);
    if (m_settings.docEnabled)
        writeOutput("doc/path", m_settings.docPath, [&] { docu.writeOutput(); });

    if (numFailedChecks != 0)
        throw std::runtime_error(std::to_string(numFailedChecks) + (numFailedChecks == 1 ? " check" : " checks") +
                                 " failed in simulation: the generated core must not be used");
}

void Generator::writeInterfaceDocu(reporting::InterfaceDocumentation& docu) {
    m_docSections["config"] = &docu.addMainPage(reporting::escapeHtml(m_title));
}

void Generator::buildCore() {
    m_design.getRootScope().setName(m_settings.library);
}

void Generator::exportDesign() {
    selectSynthesisTool();
    m_vhdlExport->setFormatting(std::make_unique<quorvane::QuorvaneCodeFormatting>());
    if (m_settings.instantiationTemplate)
        m_vhdlExport->setInstantiationTemplatePath(*m_settings.instantiationTemplate);
}

void Generator::selectSynthesisTool() {
    const std::string& tool = m_settings.synthesisTool;
    if (tool == "none")
        m_vhdlExport->setProjectFilename("files.txt");
    else if (tool == "ghdl")
        m_vhdlExport->setSynthesisTool(std::make_unique<GHDL>())
            .setStandAloneProjectFilename("ghdl.sh")
            .setClocksFilename("clocks.xdc");
    else if (tool == "intel_quartus")
        m_vhdlExport->setSynthesisTool(makeQuartus(m_design.getTargetTechnology()))
            .setProjectFilename(m_settings.library + ".tcl")
            .setStandAloneProjectFilename(m_settings.library + ".qsf")
            .setClocksFilename("clocks.sdc")
            .setConstraintsFilename("constraints.sdc");
    else if (tool == "xilinx_vivado")
        m_vhdlExport->setSynthesisTool(std::make_unique<XilinxVivado>())
            .setProjectFilename("vivado.tcl")
            .setClocksFilename("clocks.xdc")
            .setConstraintsFilename("constraints.xdc");
    else
        throw std::runtime_error("Invalid synthesis tool: " + tool);
}

void Generator::finishDocu(reporting::InterfaceDocumentation&) {
    m_docTables["tbl:configOpts"] =
        &documentation::writeConfigurationSummary(*m_docSections.at("config"), m_settings.synthesisTool, m_design);
}
