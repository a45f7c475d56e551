/*
 * Turns a configuration into a hardware design and writes its VHDL, documentation and simulation
 * results as one set of files. The constructor reads and checks the settings, so that a bad value
 * stops the program before anything is built. `run` then builds the core, prepares the export,
 * checks names and planned paths, writes, simulates and commits. The steps share `m_settings`,
 * `m_design` and `m_vhdlExport`, which holds a value only when VHDL output is enabled. Files go
 * through the output set, and a failed simulation check commits the waveforms alone.
 */
#include "generator/Generator.h"

#include "generator/ConfigWarnings.h"
#include "generator/OutputChecks.h"
#include "generator/documentation/ConfigurationSummary.h"
#include "tsvl/config/ConfigTree.h"
#include "tsvl/export/vhdl/AST.h"
#include "tsvl/export/vhdl/Entity.h"
#include "tsvl/export/vhdl/QuorvaneCodeFormatting.h"
#include "tsvl/export/vhdl/Syntax.h"
#include "tsvl/files/OutputFile.h"
#include "tsvl/files/OutputSet.h"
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
#include "tsvl/utils/Text.h"

#include <algorithm>

using namespace tsvl;
using utils::YamlConfigTree;

namespace {

constexpr uint64_t DEFAULT_FREQUENCY_IN_HZ = 100'000'000;

// `enabled` and `path` are both input and output: what they hold on entry is the default for a key
// that is not given. `place` is kept for messages about the path.
void readOutputSettings(const YamlConfigTree& section, bool& enabled, std::filesystem::path& path, std::string& place) {
    // The key is the opposite of the flag, so it is negated twice. With `enabled` true and no key,
    // the default is false and the flag stays true; "disable: true" turns it to false.
    enabled = !section["disable"].as(!enabled);
    const YamlConfigTree setting = section["path"];
    path = setting.as(path.string());
    place = setting.whereGiven();
}

/// "config value 'vhdl/library' (line 2)" where the configuration gives the setting, else its key.
std::string placeOf(const YamlConfigTree& setting, std::string_view key) {
    return setting.isDefined() ? setting.where() : std::string(key);
}

/// What the run reads of the file. A run that stops early names what lies outside it, even in sections that it has not
/// reached.
utils::ConfigKeys configKeys() {
    // A new setting has to be added here as well as read, because the declared configuration
    // refuses to look up other keys. These two keys are the ones that `readOutputSettings` reads.
    // Under "clocks" and "instance" the user chooses the names, so only the keys below them are
    // fixed.
    const utils::ConfigKeys output{"disable", "path"};
    utils::ConfigKeys keys;
    keys.with("vhdl", {"disable", "path", "testbench_path", "library", "instantiation_template_vhdl"})
        .with("synthesis_tool")
        .with("doc", output)
        .with("waveforms", output)
        .with("fuzzing_test", {"num_batches", "num_cycles_per_batch", "report_progress"})
        .with("clocks", utils::ConfigKeys::anyName(ClockConfig::configKeys()))
        .with("target_technology", scl::arch::technologyConfigKeys())
        .with("instance", utils::ConfigKeys::anyName(hlim::NodeGroup::declaredSettingKeys()));
    return keys;
}

/// The configuration, which names early what the run will not read, and refuses a look-up of what it does not tell.
YamlConfigTree declaring(const YamlConfigTree& config) {
    // `m_config` is const, so the keys are declared on a local object that then initializes it.
    YamlConfigTree declared = config;
    declared.declareKeys(configKeys());
    return declared;
}

std::unique_ptr<SynthesisTool> makeQuartus(const TargetTechnology& technology) {
    // The pointer form of the cast gives null for a technology that is not an FPGA device, and the
    // tool is then made without a family and device.
    if (const auto* device = dynamic_cast<const scl::arch::FPGADevice*>(&technology))
        return std::make_unique<IntelQuartus>(device->getFamily(), device->getDevice());
    return std::make_unique<IntelQuartus>();
}

/// A value of "synthesis_tool", and how it sets the export up: the tool, and the names of the files it writes.
struct SynthesisToolChoice {
    std::string_view name;
    // A plain function pointer, so the lambdas in the table must not capture anything. What they
    // need comes in as arguments.
    void (*setUp)(vhdl::VHDLExport& vhdlExport, const std::string& library, const TargetTechnology& technology);
};

/// Every value that "synthesis_tool" takes, in the order that the error for any other lists them.
constexpr SynthesisToolChoice SYNTHESIS_TOOLS[] = {
    {"none",
     [](vhdl::VHDLExport& vhdlExport, const std::string&, const TargetTechnology&) {
         // The export keeps its own tool.
         vhdlExport.setProjectFilename("files.txt");
     }},
    {"ghdl",
     [](vhdl::VHDLExport& vhdlExport, const std::string&, const TargetTechnology&) {
         vhdlExport.setSynthesisTool(std::make_unique<GHDL>())
             .setStandAloneProjectFilename("ghdl.sh")
             .setClocksFilename("clocks.xdc");
     }},
    {"intel_quartus",
     [](vhdl::VHDLExport& vhdlExport, const std::string& library, const TargetTechnology& technology) {
         // The project files are named after the library: "replay" gives replay.tcl and
         // replay.qsf. The clock and constraint files have fixed names.
         vhdlExport.setSynthesisTool(makeQuartus(technology))
             .setProjectFilename(library + ".tcl")
             .setStandAloneProjectFilename(library + ".qsf")
             .setClocksFilename("clocks.sdc")
             .setConstraintsFilename("constraints.sdc");
     }},
    {"xilinx_vivado",
     [](vhdl::VHDLExport& vhdlExport, const std::string&, const TargetTechnology&) {
         vhdlExport.setSynthesisTool(std::make_unique<XilinxVivado>())
             .setProjectFilename("vivado.tcl")
             .setClocksFilename("clocks.xdc")
             .setConstraintsFilename("constraints.xdc");
     }},
};

/// Throws, naming the value and `setting`, the place that gives it, if no synthesis tool has that name.
const SynthesisToolChoice& findSynthesisTool(const std::string& tool, const YamlConfigTree& setting) {
    // Compares the names exactly, so "GHDL" is not found. On an array the search returns a pointer
    // into it, with the array's end for no match.
    const auto* found = std::ranges::find(SYNTHESIS_TOOLS, tool, &SynthesisToolChoice::name);
    if (found == std::end(SYNTHESIS_TOOLS))
        throw std::runtime_error("Invalid synthesis tool: " + utils::printable(tool) + ": " +
                                 placeOf(setting, "synthesis_tool") + " must be " +
                                 utils::listOfAlternatives(SYNTHESIS_TOOLS, &SynthesisToolChoice::name));
    // Refers to an entry of the constant table, so it stays valid for the whole program.
    return *found;
}

} // namespace

// `m_configuredNames` has to be set before the body runs, because `readSettings` checks the
// library, clock and reset names against it.
Generator::Generator(const YamlConfigTree& config, utils::OutputSet& outputs, std::string title, std::string name,
                     const CoreTraits& core)
    : m_config(declaring(config)), m_title(std::move(title)),
      m_outputs(outputs), m_configuredNames{vhdl::MAX_IDENTIFIER_LENGTH, core.longestNameAddition} {
    // The core's own defaults go in before `readSettings`, which falls back on what the settings
    // already hold. Set later, they would overwrite the user's values.
    m_settings.fuzzingTest = core.fuzzingTest;
    m_settings.library = std::move(name);
    readSettings();
    setupTargetTechnology();
    // The tree is static state of `NodeGroup` and not of this object, so what an earlier generator
    // set is cleared first.
    hlim::NodeGroup::clearConfigTree();
    hlim::NodeGroup::setConfigTree(m_config["instance"], m_configuredNames);
    // Nothing looks up a key of the top level from here on, so a key there that is still unread is misspelt, even if
    // the build fails.
    m_config.settleKeys();
    hlim::NodeGroup::settleUndeclaredSettings();
    // Has to follow `readSettings`, as only then is it known whether the configuration names a
    // clock.
    addDefaultClock();
    checkSynthesisTool();
    checkOutputs(m_settings);
}

Generator::~Generator() = default;

void Generator::readSettings() {
    // Each section is read to its end at once, so that what it holds unread can be told even if a later step fails.
    readVhdlSettings(m_config["vhdl"]);
    m_config["vhdl"].settle();
    const YamlConfigTree tool = m_config["synthesis_tool"];
    m_settings.synthesisTool = tool.as(m_settings.synthesisTool);
    m_settings.places.synthesisTool = tool.whereGiven();
    readOutputSettings(m_config["doc"], m_settings.docEnabled, m_settings.docPath, m_settings.places.docPath);
    m_config["doc"].settle();
    readOutputSettings(m_config["waveforms"], m_settings.waveformsEnabled, m_settings.waveformsPath,
                       m_settings.places.waveformsPath);
    m_config["waveforms"].settle();
    readFuzzingTestSettings(m_config["fuzzing_test"]);
    m_config["fuzzing_test"].settle();
    readClocks(m_config["clocks"]);
    m_config["clocks"].settle();
}

// The order matters, since later defaults are made of earlier results: the folder of the VHDL path
// is the default for the testbenches, and folder and library together name the template. With the
// folder "out" and the library "replay", that is out/replay_inst.vhd.
void Generator::readVhdlSettings(const YamlConfigTree& vhdl) {
    readOutputSettings(vhdl, m_settings.vhdlEnabled, m_settings.vhdlPath, m_settings.places.vhdlPath);
    const std::filesystem::path directory = vhdl::destinationFolder(m_settings.vhdlPath);
    const YamlConfigTree testbenchPath = vhdl["testbench_path"];
    m_settings.testbenchPath = testbenchPath.as(directory.string());
    m_settings.places.testbenchPath = testbenchPath.whereGiven();

    // Until here the setting holds the name that the constructor was given, which stays if the key
    // is missing.
    m_settings.library = vhdl["library"].as(m_settings.library);
    checkIdentifier("vhdl/library", m_settings.library, vhdl["library"]);

    const std::filesystem::path defaultTemplate = directory / (m_settings.library + "_inst.vhd");
    const YamlConfigTree templateSetting = vhdl["instantiation_template_vhdl"];
    const std::string templatePath = templateSetting.as(defaultTemplate.string());
    m_settings.places.instantiationTemplate = templateSetting.whereGiven();
    // "No" in upper or lower case is not a path but turns the template off. The setting then stays
    // empty, and `exportDesign` sets no path.
    if (!utils::equalsIgnoringCase(templatePath, "No"))
        m_settings.instantiationTemplate = templatePath;
}

void Generator::readFuzzingTestSettings(const YamlConfigTree& fuzzingTest) {
    FuzzingTestSettings& settings = m_settings.fuzzingTest;
    const YamlConfigTree numBatches = fuzzingTest["num_batches"];
    const YamlConfigTree numCyclesPerBatch = fuzzingTest["num_cycles_per_batch"];
    settings.numBatches = numBatches.as(settings.numBatches);
    settings.numCyclesPerBatch = numCyclesPerBatch.as(settings.numCyclesPerBatch);
    settings.reportProgress = fuzzingTest["report_progress"].as(settings.reportProgress);
    settings.numBatchesPlace = numBatches.whereGiven();
    settings.numCyclesPerBatchPlace = numCyclesPerBatch.whereGiven();
}

// All entries are read and checked, although the core runs on the first, so a bad name in a later
// one also ends the run.
void Generator::readClocks(const YamlConfigTree& clocks) {
    for (const auto& [name, entry] : clocks.mapEntries()) {
        // The reference holds only until the next `emplace_back`, which may move the clocks, so it
        // must not be kept beyond this round of the loop.
        ClockConfig& clock = m_settings.clocks.emplace_back();
        if (m_settings.clocks.size() == 1)
            m_clockEntry = entry;
        clock.m_name = name;
        clock.loadConfig(entry);
        checkIdentifier("clock name", name, entry);
        if (clock.m_resetName)
            checkIdentifier("clocks/" + name + "/reset_name", *clock.m_resetName, entry["reset_name"]);
        m_config.trace() << "found " << clock;
        // A key given twice is warned of as such.
        if (const std::string& first = *m_settings.clocks.front().m_name; name != first)
            entry.warnNoEffect("the core has one clock, and runs on the first, " + first);
    }
}

void Generator::checkIdentifier(std::string_view setting, const std::string& name, const YamlConfigTree& source) const {
    // A name can be a usable identifier and still be too long once the core's longest addition is
    // joined to it, so the length has a check of its own.
    utils::checkConfiguredNameLength(setting, name, m_configuredNames, source.lineNote());
    if (!vhdl::isUsableIdentifier(name))
        throw std::runtime_error(std::string(setting) + " '" + utils::printable(name) +
                                 "' is not a VHDL basic identifier, or is reserved or too long" + source.lineNote());
}

void Generator::setupTargetTechnology() {
    // A key without a value counts as not given, and the design keeps the technology that it has.
    if (const YamlConfigTree technology = m_config["target_technology"];
        technology.isDefined() && !technology.isNull()) {
        m_design.setTargetTechnology(scl::arch::technologyFromConfig(technology));
        technology.settle();
    }
}

void Generator::addDefaultClock() {
    // From here on there is at least one clock, which the call of `front` below depends on.
    if (m_settings.clocks.empty()) {
        m_config.trace() << "no clock found, use default clock settings.";
        m_settings.clocks.push_back({.m_name = "clock"});
    }
    // Also applies to a configured clock without a frequency: one that gives only the name "clk"
    // keeps it and runs at 100,000,000 Hz.
    if (auto& frequency = m_settings.clocks.front().m_absoluteFrequency; !frequency) {
        m_config.trace() << "no clock period specified, use 100 MHz for simulation and export.";
        frequency = DEFAULT_FREQUENCY_IN_HZ;
    }
}

void Generator::run() {
    reporting::InterfaceDocumentation docu(m_settings.docPath);
    // Comes before the core is built, so that the later steps find the sections they fill. The
    // pointers to them lead into `docu`, which is local to this call.
    writeInterfaceDocu(docu);
    buildCore();
    // Everything has read its settings by now, and the simulations can take long.
    m_config.settle();
    printConfigWarnings(m_config);

    // The export comes first, so that its testbench recorders see the simulations. All that a run writes is known, and
    // checked, before the first file is opened.
    if (m_settings.vhdlEnabled) {
        // From here on the optional itself tells the later steps whether there is VHDL to write.
        m_vhdlExport.emplace(m_settings.vhdlPath, m_settings.testbenchPath).setLibrary(m_settings.library);
        // The four calls depend on their order. The testbench names are compared once
        // `exportDesign` has set the export up, `prepare` converts the circuit, and only then can
        // the names in the result be compared with the configured ones.
        exportDesign();
        checkNamesAreFree();
        m_vhdlExport->prepare(m_design.getCircuit());
        checkNamesWereKept();
    }
    checkOutputPlan(docu);
    if (m_vhdlExport)
        writeVhdlOutput(m_settings, m_outputs, [&] { m_vhdlExport->write(m_design.getCircuit(), m_outputs); });

    // Runs between `write` and `finish`, so that the export can complete its files with what was
    // recorded during the simulation.
    const size_t numFailedChecks = runSimulations();
    if (m_vhdlExport)
        writeVhdlOutput(m_settings, m_outputs, [&] { m_vhdlExport->finish(); });

    finishDocu(docu);
    if (m_settings.docEnabled)
        writeOutput(m_settings, m_outputs, m_settings.docOutput(), [&] { docu.writeOutput(m_outputs); });

    if (numFailedChecks != 0) {
        // Reads "1 check failed" or "3 checks failed".
        const std::string failure = std::to_string(numFailedChecks) + (numFailedChecks == 1 ? " check" : " checks") +
                                    " failed in simulation: the generated core must not be used";
        // The waveforms show what went wrong; no testbench of a core that is wrong is left to pass. That the core is
        // wrong matters more than any file, and is told first.
        try {
            // If this fails too, its reason is added on a second line below the failed checks, so
            // neither message is lost.
            m_outputs.commitOnly(m_settings.waveformsOutput());
        } catch (const std::exception& error) {
            throw std::runtime_error(failure + '\n' + error.what());
        }
        throw std::runtime_error(failure);
    }
    // Reached only if nothing has thrown and no check has failed.
    m_outputs.commit();
}

// Called for the exception alone, the entry found is dropped. Without VHDL output no tool is set
// up, so the name is not checked.
void Generator::checkSynthesisTool() const {
    if (m_settings.vhdlEnabled)
        findSynthesisTool(m_settings.synthesisTool, m_config["synthesis_tool"]);
}

// VHDL does not tell upper from lower case in basic identifiers, so a library "Core_TB" clashes
// with a testbench "core_tb". The place is passed as a function, so that it is looked up only for
// an error.
void Generator::checkNamesAreFree() const {
    const auto check = [&](const std::string& configured, const auto& placeOfName) {
        for (const std::string& testbench : m_vhdlExport->getTestbenchNames())
            if (utils::equalsIgnoringCase(configured, testbench))
                throw std::runtime_error(placeOfName() + " '" + configured + "' is the name of a generated testbench");
    };

    check(m_settings.library, [&] { return libraryPlace(); });
    for (const ClockConfig& clock : m_settings.clocks) {
        const std::string name = clock.m_name.value_or("");
        check(name, [&] { return clockPlace(name); });
        if (clock.m_resetName)
            check(*clock.m_resetName, [&] { return resetPlace(name); });
    }
}

/// Which names the inner entities and the packages take is known only once the circuit is converted.
void Generator::checkNamesWereKept() const {
    // There is a syntax tree to read only after `prepare`, so this must not be called earlier.
    const vhdl::Entity& top = *m_vhdlExport->getAST()->getRootEntity();
    const auto check = [](const std::string& configured, const std::string& exported, const auto& placeOfName) {
        if (exported != configured)
            throw std::runtime_error(placeOfName() + " '" + configured + "' is taken by a part of the generated VHDL");
    };

    check(m_settings.library, top.getName(), [&] { return libraryPlace(); });
    // Goes through the clocks that enter the top entity, not through the configured ones, as only
    // those have a name in its scope.
    for (const hlim::Clock* clock : top.getInputClocks())
        check(clock->getName(), top.getNamespaceScope().getClockName(clock).name,
              [&] { return clockPlace(clock->getName()); });
    for (const hlim::Clock* clock : top.getInputResets())
        check(clock->getResetName(), top.getNamespaceScope().getResetName(clock).name,
              [&] { return resetPlace(clock->getName()); });
}

std::string Generator::libraryPlace() const {
    return placeOf(m_config["vhdl"]["library"], "vhdl/library");
}

std::string Generator::clockPlace(const std::string& clock) const {
    // The default clock has no entry in the configuration, and the message then says just "clock
    // name".
    return placeOf(m_config["clocks"][clock], "clock name");
}

std::string Generator::resetPlace(const std::string& clock) const {
    const YamlConfigTree entry = m_config["clocks"][clock];
    // The entry can be missing or hold a single value, so its key is looked up only in a map.
    return entry.isMap() ? placeOf(entry["reset_name"], "reset name") : "reset name";
}

void Generator::checkOutputPlan(const reporting::InterfaceDocumentation& docu) {
    utils::OutputSet& plan = m_outputs;
    if (m_vhdlExport) {
        for (const auto& [kind, path] : m_vhdlExport->plannedFiles()) {
            using enum vhdl::VHDLExport::FileKind;
            // Each kind is planned under the setting that decides its path, so that a conflict can
            // be told in the user's terms. A new kind needs a case here, or its files are left out
            // of the plan.
            switch (kind) {
            case DESIGN: plan.add(path, m_settings.vhdlOutput()); break;
            case TESTBENCH: plan.add(path, m_settings.testbenchOutput()); break;
            case TOOL: plan.add(path, m_settings.toolOutput()); break;
            case TEMPLATE: plan.add(path, m_settings.templateOutput()); break;
            }
        }
    }
    if (m_settings.docEnabled)
        for (const std::filesystem::path& path : docu.plannedFiles())
            plan.add(path, m_settings.docOutput());
    // Comes after the last `add`, because two outputs that want the same path show only in the
    // full set.
    plan.check();
}

void Generator::writeInterfaceDocu(reporting::InterfaceDocumentation& docu) {
    // `finishDocu` looks this section up by the same key. An override that does not call this one
    // first makes that look-up throw.
    m_docSections["config"] = &docu.addMainPage(reporting::escapeHtml(m_title));
}

void Generator::buildCore() {
    // `checkNamesWereKept` later expects the top entity to carry this name.
    m_design.getRootScope().setName(m_settings.library);
}

void Generator::exportDesign() {
    selectSynthesisTool();
    m_vhdlExport->setFormatting(std::make_unique<quorvane::QuorvaneCodeFormatting>());
    if (m_settings.instantiationTemplate)
        m_vhdlExport->setInstantiationTemplatePath(*m_settings.instantiationTemplate);
}

void Generator::selectSynthesisTool() {
    // The constructor checked the name but did not keep the entry, so it is searched again. The
    // target technology is passed along for the tool that depends on the device.
    findSynthesisTool(m_settings.synthesisTool, m_config["synthesis_tool"])
        .setUp(*m_vhdlExport, m_settings.library, m_design.getTargetTechnology());
}

void Generator::finishDocu(reporting::InterfaceDocumentation&) {
    // Written last, from the finished design. The map keeps a pointer to the table, so that an
    // override can still reach it.
    m_docTables["tbl:configOpts"] =
        &documentation::writeConfigurationSummary(*m_docSections.at("config"), m_settings.synthesisTool, m_design);
}
