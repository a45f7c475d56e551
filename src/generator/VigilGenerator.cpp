/*
 * Builds the replay-check core with or without its packet interface, simulates it, and supplies
 * its VHDL testbenches, waveforms and documentation. The build fills `m_core`, the testbench and
 * the simulators, which the later steps read: the export attaches its recorders to the simulators
 * before they run, and the documentation is completed from the recorded demonstration. Pages are
 * laid out first and filled at the end through pointers kept in the `m_doc` maps. Checks of names
 * and run lengths come before the waveform files are opened.
 */
#include "generator/VigilGenerator.h"

#include "generator/InterfaceConstants.h"
#include "generator/OutputChecks.h"
#include "generator/documentation/BlockDiagram.h"
#include "generator/documentation/ClocksPage.h"
#include "generator/documentation/KeyFigures.h"
#include "generator/documentation/MemoryInterfacesPage.h"
#include "generator/documentation/OverviewPage.h"
#include "generator/documentation/PortDescriptions.h"
#include "generator/documentation/WaveformsPage.h"
#include "tsvl/export/vhdl/FileBasedTestbenchRecorder.h"
#include "tsvl/export/vhdl/TestbenchRecorder.h"
#include "tsvl/export/vhdl/TestbenchTime.h"
#include "tsvl/files/OutputSet.h"
#include "tsvl/hlim/coreNodes/Node_Pin.h"
#include "tsvl/reporting/InterfaceDocumentation.h"
#include "tsvl/utils/Exceptions.h"
#include "tsvl/utils/Text.h"

#include <iostream>
#include <map>

using namespace tsvl;

namespace {

/// The run whose testbench has the longest name: no name that the export makes of the library is longer.
constexpr std::string_view DEMONSTRATION_RUN = "demonstration";

/// The name of the testbench that records `run` of the core `library`.
std::string testbenchNameOf(std::string_view library, std::string_view run) {
    // For the library "replay" and the run "fuzzing" this gives "TB_replay_fuzzing".
    return "TB_" + std::string(library) + '_' + std::string(run);
}

// What the base generator has to know of this core before it reads the configuration's values for
// it. The defaults are taken from a default-constructed `FuzzingSettings`, so they are stated in
// one place.
CoreTraits coreTraits() {
    const vigil::FuzzingSettings fuzzing;
    // With an empty library name the size is that of the addition alone: 3 for "TB_", 1 for the
    // underscore and 13 for "demonstration", 17 in all. A run with a longer name has to replace
    // DEMONSTRATION_RUN here.
    return {.longestNameAddition = testbenchNameOf("", DEMONSTRATION_RUN).size(),
            .fuzzingTest = {fuzzing.numBatches, fuzzing.numCyclesPerBatch, fuzzing.reportProgress}};
}

// Decides whether the reset's name takes part in the check for namesakes and whether a minimum
// reset length is recorded.
bool needsReset(const hlim::Clock& clock) {
    return clock.getRegAttribs().resetType != hlim::RegisterAttributes::ResetType::NONE;
}

// Without a reset and without initial values nothing would set the registers, so this combination
// is refused. The error names both settings, as changing either one resolves it.
void checkPowerOnStateIsDefined(const ClockConfig& clock, const utils::YamlConfigTree& entry) {
    if (clock.m_initializeRegs == false && clock.m_resetType == ClockConfig::ResetType::NONE)
        utils::throwDesignError(
            __FILE__, __LINE__, "m_clock->getRegAttribs().initializeRegs || *m_clockNeedsReset",
            utils::placesPrefix({entry["reset_type"].whereGiven(), entry["initialize_registers"].whereGiven()}) +
                "The clock was configured to not have a reset, while also disabling default value "
                "initialization of the registers. This leaves the circuit in an undefined state "
                "upon power-on from which it can not be recovered.");
}

/// Where the configuration gives the names of the library, the clock and the reset; empty for a default.
struct NamePlaces {
    std::string library;
    std::string clock;
    std::string reset;
};

/// The export would rename one of two namesakes, and the documentation would describe a port that doesn't exist.
void checkPortNamesDiffer(const hlim::Circuit& circuit, const hlim::Clock& clock, const NamePlaces& places) {
    // Each name, in lower case, with the place of the setting that gave it.
    std::map<std::string, std::string> takenNames;
    // VHDL doesn't distinguish upper and lower case, so "Clk" and "clk" count as the same name.
    // The first taker's place stays in the map, which lets the error point to both settings.
    const auto take = [&](const std::string& name, const std::string& place) {
        const auto [taken, isNew] = takenNames.try_emplace(utils::toLower(name), place);
        if (!isNew)
            throw std::runtime_error(
                utils::placesPrefix({taken->second, place}) + "the name '" + name +
                "' is taken: the library, the clock, the reset and the core's other ports all need different names");
    };

    // Pins are named by the design and not by a setting, hence the empty place. They are entered
    // first, so that a clash with a configured name reports that setting's place.
    for (const auto& node : circuit.getNodes())
        if (node->is<hlim::Node_Pin>())
            take(node->getName(), "");
    take(circuit.getRootNodeGroup()->getName(), places.library);
    take(clock.getName(), places.clock);
    // A clock without a reset has no reset port, so its reset name may coincide with another.
    if (needsReset(clock))
        take(clock.getResetName(), places.reset);
}

} // namespace

// `coreTraits` is a free function because it is evaluated before the base class is constructed,
// when no member may be used yet.
VigilGenerator::VigilGenerator(const utils::YamlConfigTree& config, utils::OutputSet& outputs,
                               InterfaceKind interfaceKind)
    : Generator(config, outputs, "Davu-Ravira Vevo", "DavuRaviraVevo", coreTraits()), m_interfaceKind(interfaceKind) {}

// Lays out the pages in the order in which they are added and remembers those that need the
// finished design. `finishDocu` looks them up under the same keys, so a key changed here has to
// change there too.
void VigilGenerator::writeInterfaceDocu(reporting::InterfaceDocumentation& docu) {
    Generator::writeInterfaceDocu(docu);
    m_docFigures["ipcore_blockdiagram"] = &documentation::writeOverviewPage(
        docu.addPage("Interface Description", "overview.html"), m_interfaceKind, m_docTables);
    m_docSections["memory_interfaces"] = &docu.addPage("Memory Interfaces", "memory_interfaces.html");
    m_docSections["clocks_and_resets"] = &docu.addPage("Clocks and Resets", "clks.html");

    // The page is added for both kinds of interface, but filled here just for the packet
    // interface, which has the demonstration. `vcdFile` gives no path when waveforms are disabled.
    reporting::Page& waveformsPage = docu.addPage("Example Waveforms", "waveforms.html");
    if (hasPacketInterface())
        documentation::writeWaveformsPage(waveformsPage, vcdFile("Demonstration"),
                                          m_settings.testbenchPath / (testbenchName(DEMONSTRATION_RUN) + ".vhd"),
                                          m_docWaveforms);
}

// The order matters: the clock is checked before anything is built from it, the circuit is
// postprocessed before its names are checked and the simulators compiled, and the length checks
// need the testbench that the build creates.
void VigilGenerator::buildCore() {
    Generator::buildCore();
    // A clock given by its period alone has no further settings.
    const utils::YamlConfigTree clockSettings = m_clockEntry.isMap() ? m_clockEntry : utils::YamlConfigTree();
    checkPowerOnStateIsDefined(m_settings.clocks.front(), clockSettings);
    const Clock clock(m_settings.clocks.front());
    // Has to stay alive while the core is built, so it is a named variable and not a temporary,
    // which would end with its own statement.
    const ClockScope clockScope(clock);
    m_clock = clock.getClk();

    if (hasPacketInterface())
        buildPacketIFCore(clock);
    else
        buildDavuRaviraVevo(clock);
    m_design.postprocess();

    hlim::Circuit& circuit = m_design.getCircuit();
    checkPortNamesDiffer(circuit, *m_clock,
                         {.library = m_config["vhdl"]["library"].whereGiven(),
                          .clock = m_clockEntry.whereKeyGiven(),
                          .reset = clockSettings["reset_name"].whereGiven()});
    // Comes before `attachRecorders`, so that a run that cannot fit is refused before its waveform
    // files are registered as outputs.
    checkSimulationsFit();
    attachRecorders();
    m_fuzzingSimulator.compileProgram(circuit);
    m_demonstrationSimulator.compileProgram(circuit);
    // Set after the build, since both build methods assign `m_core` as a whole and would discard
    // it.
    if (needsReset(*m_clock))
        m_core.minResetCycles = m_clock->getMinResetCycles();
}

// Builds the core with its frame adapter and prepares both runs. Each has a simulator of its own,
// so the demonstration and the random test are recorded separately.
void VigilGenerator::buildPacketIFCore(const Clock& clock) {
    m_design.getRootScope().setComment(
        "This is the top module of the Quorvane Davu-Ravira vevo in the Packet Interface configuration.");
    const vigil::PacketIFCore core = vigil::buildPacketIFCore(clock);
    // The widths are read from the frame at the output. They are what `addInterfaceConstants`
    // publishes for the packet stream.
    m_core = {.settings = core.settings,
              .minimumLatency = core.latency,
              .packetDataWidth = core.outFrame.data.width(),
              .packetEmptyWidth = core.outFrame.empty.width()};
    documentation::documentPorts(m_signals, core);

    m_packetTestbench.emplace(core, std::cerr);
    m_packetTestbench->addDemonstration(m_demonstrationSimulator, documentation::captionsOf(m_docWaveforms));
    m_packetTestbench->addFuzzing(m_fuzzingSimulator, fuzzingSettings());
}

// The counterpart without packets: the packet widths stay unset, and there is no demonstration.
// The fuzzing settings are handed over later, when `runSimulations` starts the test.
void VigilGenerator::buildDavuRaviraVevo(const Clock& clock) {
    const vigil::CommandOnlyCore core = vigil::buildCommandOnlyCore(clock);
    m_core = {.settings = core.settings, .minimumLatency = core.latency};
    documentation::documentPorts(m_signals, core);
    m_commandTestbench.emplace(core, m_fuzzingSimulator, std::cerr);
}

// Refuses a clock or a run length that a recorder, VHDL's time or the simulator cannot represent.
// Which limits count depends on the outputs enabled, except for the simulator's own. It needs
// `m_clock` and, with packets, `m_packetTestbench`.
void VigilGenerator::checkSimulationsFit() {
    const utils::Rational frequency = m_clock->getAbsoluteFrequency();
    // Each limit is one of the clock's period, and of the run's length where that counts too.
    const std::string periodPrefix = utils::placesPrefix({period()});
    if (m_settings.vhdlEnabled)
        for (const Testbench& testbench : testbenches()) {
            // The two recorders have separate clock checks, so the one asked has to match the
            // recorder that `exportDesign` requests with the same flag.
            if (testbench.inlineTestVectors)
                vhdl::TestbenchRecorder::checkClock(m_clock->getName(), frequency, periodPrefix);
            else
                vhdl::FileBasedTestbenchRecorder::checkClock(m_clock->getName(), frequency, periodPrefix);
            vhdl::checkFitsVhdlTime(testbench.name, testbench.cycles, frequency, testbench.lengthPlaces);
        }

    if (hasPacketInterface() && m_settings.waveformsEnabled)
        sim::VCDSink::checkClock(m_clock->getName(), frequency, periodPrefix);

    // With VHDL or without, the simulator's own count of time is a limit.
    sim::ReferenceSimulator::checkCyclesFit(*m_clock, vigil::fuzzingCycles(*m_clock, fuzzingSettings()),
                                            fuzzingPlaces());
    if (hasPacketInterface())
        sim::ReferenceSimulator::checkCyclesFit(*m_clock, m_packetTestbench->demonstrationCycles(), periodPrefix);
}

// Lists the runs that get a VHDL testbench. `checkSimulationsFit` and `exportDesign` both go
// through this list, so what is checked is what is exported. It is empty for a command-only core
// without a fuzzing run.
std::vector<VigilGenerator::Testbench> VigilGenerator::testbenches() {
    std::vector<Testbench> testbenches;
    if (hasFuzzingRun())
        testbenches.push_back({testbenchName("fuzzing"), m_fuzzingSimulator, /*inlineTestVectors=*/false,
                               vigil::fuzzingCycles(*m_clock, fuzzingSettings()), fuzzingPlaces()});
    // The demonstration ends when its script is done, which is known only once it has run. Its recorder refuses a
    // longer run then, but the files would be half written: so the time it is given must fit.
    if (hasPacketInterface())
        testbenches.push_back({testbenchName(DEMONSTRATION_RUN), m_demonstrationSimulator, /*inlineTestVectors=*/true,
                               m_packetTestbench->demonstrationCycles(), utils::placesPrefix({period()})});
    return testbenches;
}

// Registers what is to be recorded of the packet interface's runs. The waveform files are just
// announced here, and opened in `openWaveformFiles`.
void VigilGenerator::attachRecorders() {
    if (!hasPacketInterface())
        return;

    // Recorded even with waveform files disabled, because `finishDocu` draws the demonstration
    // from this trace.
    m_demonstrationTraceRecorder.emplace(m_demonstrationTrace, m_design.getCircuit(), m_demonstrationSimulator)
        .addAllPins();
    if (!m_settings.waveformsEnabled)
        return;
    // `vcdFile` may be dereferenced from here on, as the return above leaves when waveforms are
    // disabled. The condition has to match the one in `openWaveformFiles`, so that the files
    // announced are the files opened.
    if (hasFuzzingRun())
        m_outputs.add(*vcdFile("Fuzzing"), m_settings.waveformsOutput());
    m_outputs.add(*vcdFile("Demonstration"), m_settings.waveformsOutput());
}

// Call it with waveforms enabled, or `vcdFile` has no path to dereference, and before the
// simulations run, or the sinks miss their start. `writeOutput` makes an error name the waveform
// setting.
void VigilGenerator::openWaveformFiles() {
    hlim::Circuit& circuit = m_design.getCircuit();
    writeOutput(m_settings, m_outputs, m_settings.waveformsOutput(), [&] {
        if (hasFuzzingRun())
            m_fuzzingVcd.emplace(m_outputs, circuit, m_fuzzingSimulator, *vcdFile("Fuzzing")).addAllPins();
        m_demonstrationVcd.emplace(m_outputs, circuit, m_demonstrationSimulator, *vcdFile("Demonstration"))
            .addAllPins();
    });
}

// Has to precede `runSimulations`, since the testbenches are recorded from the running simulators.
// The constants are read from `m_core`, which is complete once `buildCore` has returned.
void VigilGenerator::exportDesign() {
    Generator::exportDesign();
    for (const Testbench& testbench : testbenches())
        m_vhdlExport->addTestbenchRecorder(testbench.simulator, testbench.name, testbench.inlineTestVectors);
    addInterfaceConstants(m_vhdlExport->getInterfacePackageContent(), m_core);
}

// Runs the tests and returns the number of failures. A command-only core has just the random test
// and writes no waveforms.
size_t VigilGenerator::runSimulations() {
    if (!hasPacketInterface()) {
        m_commandTestbench->run(fuzzingSettings());
        return m_commandTestbench->getNumFailures();
    }

    // Opening them replaces the files of an earlier run: not before every check has passed.
    if (m_settings.waveformsEnabled)
        openWaveformFiles();
    m_packetTestbench->runDemonstration();
    m_packetTestbench->runFuzzing(std::cout);
    if (m_settings.waveformsEnabled)
        writeOutput(m_settings, m_outputs, m_settings.waveformsOutput(), [&] {
            // Finishing the files can fail like opening them, so it is wrapped in `writeOutput` as
            // well. The fuzzing sink exists only if there was a fuzzing run.
            m_demonstrationVcd->finish();
            if (m_fuzzingVcd)
                m_fuzzingVcd->finish();
        });
    return m_packetTestbench->getNumFailures();
}

// Fills the pages kept by `writeInterfaceDocu`, which has to have run: `at` throws for a key that
// was never entered. The simulations come before it too, as the demonstration is drawn from their
// trace.
void VigilGenerator::finishDocu(reporting::InterfaceDocumentation& docu) {
    Generator::finishDocu(docu);
    const hlim::NodeGroup& root = *m_design.getCircuit().getRootNodeGroup();
    documentation::writeClocksPage(*m_docSections.at("clocks_and_resets"), *m_clock, m_core.minResetCycles);
    documentation::writeMemoryInterfacesPage(*m_docSections.at("memory_interfaces"), root, m_signals);
    documentation::addKeyFigures(*m_docTables.at("tbl:configOpts"), m_core);
    if (hasPacketInterface())
        documentation::showDemonstration(m_docWaveforms, m_demonstrationTrace, m_signals);
    documentation::renderBlockDiagram(m_docFigures.at("ipcore_blockdiagram")->content(), root, m_interfaceKind,
                                      m_signals.getTooltips());
}

// The clock's period and both counts bear on how long the random test takes, so an error about its
// length points to all three.
std::string VigilGenerator::fuzzingPlaces() const {
    const FuzzingTestSettings& fuzzing = m_settings.fuzzingTest;
    return utils::placesPrefix({period(), fuzzing.numBatchesPlace, fuzzing.numCyclesPerBatchPlace});
}

std::string VigilGenerator::testbenchName(std::string_view run) const {
    return testbenchNameOf(m_settings.library, run);
}

// The members are given by position, so their order here has to follow that of
// `vigil::FuzzingSettings`.
vigil::FuzzingSettings VigilGenerator::fuzzingSettings() const {
    const FuzzingTestSettings& fuzzing = m_settings.fuzzingTest;
    return {fuzzing.numBatches, fuzzing.numCyclesPerBatch, fuzzing.reportProgress, fuzzing.numBatchesPlace,
            fuzzing.numCyclesPerBatchPlace};
}

// With the default folder, the run "Fuzzing" gives "waveforms/PacketIFCoreFuzzing.vcd".
// Announcing, opening and documenting a file all take its path from here, so they agree.
std::optional<std::filesystem::path> VigilGenerator::vcdFile(std::string_view run) const {
    if (!m_settings.waveformsEnabled)
        return std::nullopt;
    return m_settings.waveformsPath / ("PacketIFCore" + std::string(run) + ".vcd");
}
