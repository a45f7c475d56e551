/*
 * Exports a circuit, records one simulation run as a file-based and an inline testbench, and lets
 * GHDL judge the result. The constructor prepares everything in a fixed order: configure, export,
 * simulate, finish, then analyse the additional libraries. The checks run the generated script
 * afterwards, whole or with the lines of a testbench left out, and go by its exit code and output.
 * Since tampering rewrites the exported files in place, it affects the checks that follow it.
 */
#include "tsvl/export/support/GhdlReplay.h"

#include "tsvl/export/vhdl/AST.h"
#include "tsvl/export/vhdl/Entity.h"
#include "tsvl/files/OutputFile.h"
#include "tsvl/hlim/Circuit.h"
#include "tsvl/hlim/coreNodes/Node_Pin.h"
#include "tsvl/scl/synthesisTools/GHDL.h"

#include <algorithm>
#include <random>
#include <sstream>

namespace tsvl::test {
namespace {

using sim::DefaultConfig;

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

testing::AssertionResult failure(std::string_view problem, const CommandResult& result) {
    return testing::AssertionFailure() << problem << " (exit code " << result.exitCode << "):\n" << result.output();
}

/// Often all zeros or all ones, so that wide values meet in comparisons and carries run far.
sim::BitVectorState randomValue(std::mt19937_64& random, size_t width) {
    sim::BitVectorState value(width);
    value.setRange(DefaultConfig::DEFINED, 0, width, true);
    // Kind 0 gives all zeros, kind 1 all ones, and the other six draw each bit, so about a quarter
    // of the values are uniform.
    const uint64_t kind = random() % 8;
    for (size_t bit = 0; bit < width; ++bit)
        value.set(DefaultConfig::VALUE, bit, kind < 2 ? kind == 1 : random() % 2 == 1);
    return value;
}

// This is a coroutine that keeps references to the circuit and the options across its suspensions.
// Both must live until the run is over.
SimProcess exerciseAllPins(const hlim::Circuit& circuit, const hlim::Clock* clock, const ReplayOptions& options) {
    // The order of the sets must not depend on addresses: it decides which pin gets which random
    // value, and which entry of nextInputs belongs to which pin.
    hlim::SerialSet<hlim::Node_Pin> inputs;
    hlim::SerialSet<hlim::Node_Pin> outputs;
    for (const auto& node : circuit.getNodes())
        if (auto* pin = hlim::nodeCast<hlim::Node_Pin>(node.get()))
            (pin->isInputPin() ? inputs : outputs).insert(pin);

    std::mt19937_64 random(options.seed);
    for (size_t cycle = 0; cycle < options.cycles; ++cycle) {
        std::vector<sim::BitVectorState> values;
        // Called once per cycle. The vector needs a value for each input pin, otherwise at()
        // throws; surplus values are ignored.
        if (options.nextInputs)
            values = options.nextInputs();
        for (size_t index = 0; hlim::Node_Pin * pin : inputs) {
            const sim::SigHandle input({pin, 0});
            input = options.nextInputs ? values.at(index++) : randomValue(random, input.getWidth());
        }
        // The value is discarded because the read itself is what counts: the recorders turn it
        // into a check. Outputs without a driver have nothing to read.
        for (const hlim::Node_Pin* pin : outputs)
            if (pin->getDriver(0).node)
                (void)sim::SigHandle(pin->getDriver(0)).eval();

        if (clock)
            co_await sim::WaitClock(clock);
        else
            co_await sim::WaitFor({1, 100'000'000});
    }
}

} // namespace

// GHDL keeps its record of analysed units in the working directory, so this has to run in the
// directory where the script runs later. A library that uses another one must come after it in the
// list.
void analyseLibraries(const std::vector<VhdlLibrary>& libraries, const std::filesystem::path& directory) {
    for (const VhdlLibrary& library : libraries) {
        std::vector<std::string> command{"ghdl", "-a", "--std=08", "-frelaxed", "--work=" + library.name};
        command.insert(command.end(), library.files.begin(), library.files.end());
        const CommandResult result = runCommand(command, directory);
        if (result.exitCode != 0)
            throw std::runtime_error("the library " + library.name + " does not analyse:\n" + result.output());
    }
}

testing::AssertionResult ranCleanly(const CommandResult& result) {
    if (result.exitCode != 0)
        return failure("GHDL failed", result);
    // A model's complaint, a design that never settles, a component without an entity.
    for (const char* symptom : {"(assertion error)", "(report error)", "simulation stopped", "is not bound"})
        if (contains(result.output(), symptom))
            return failure("GHDL reported a problem", result);
    return testing::AssertionSuccess();
}

// The options are moved into their member, and the export takes its paths from there and from the
// temporary directory. This relies on both members being declared before m_export.
GhdlReplay::GhdlReplay(hlim::Circuit& circuit, ReplayOptions options)
    : m_options(std::move(options)), m_runner(circuit),
      m_export(m_directory / m_options.destination, m_directory / m_options.testbenchDestination) {
    // Both recorders are attached before the simulation starts, so they see the same run. The flag
    // selects the inline form.
    m_export.setSynthesisTool(std::make_unique<GHDL>())
        .setStandAloneProjectFilename("ghdl.sh")
        .addTestbenchRecorder(m_runner.simulator, FILE_TESTBENCH, false)
        .addTestbenchRecorder(m_runner.simulator, INLINE_TESTBENCH, true);
    // Runs after the defaults and can override them, but the script has to keep the name ghdl.sh,
    // which the checks look for.
    if (m_options.configure)
        m_options.configure(m_export);
    // simulate takes the clock from the AST that the export builds, and finish has to wait until
    // the last event is recorded.
    m_export.exportCircuit(circuit);
    simulate(circuit);
    m_export.finish();
    analyseLibraries(m_options.libraries, m_export.getTestbenchDestination());
}

void GhdlReplay::simulate(hlim::Circuit& circuit) {
    const auto& clocks = m_export.getAST()->getRootEntity()->getInputClocks();
    const hlim::Clock* clock = clocks.empty() ? nullptr : *clocks.begin();
    if (m_options.stimulus)
        m_runner.run(m_options.stimulus);
    else
        m_runner.run([&] { return exerciseAllPins(circuit, clock, m_options); });

    // The last reads are recorded only when another tick follows, and a design without a clock has none of its own.
    m_runner.simulator.simulationProcessSuspending(std::noop_coroutine(), sim::WaitFor({1, 1'000'000}));
    // Takes one step to the next event, at the latest the end of the wait of 1 us registered
    // above. Resuming its no-op coroutine has no effect on the design.
    m_runner.simulator.advanceEvent();
}

testing::AssertionResult GhdlReplay::passes() const {
    // A run that failed in the simulator is no reference to hold the VHDL against, so GHDL is not
    // even started.
    if (!m_runner.asserts.empty())
        return testing::AssertionFailure() << "the simulation failed: " << m_runner.asserts.front();
    // Both testbenches must contain a check. A stimulus that sets inputs and reads nothing would
    // otherwise pass without having compared anything.
    if (m_options.expectChecks &&
        !(contains(readFile(testbenchFile(FILE_TESTBENCH + std::string(".testvectors"))), "\nCHECK\n") &&
          contains(readFile(m_export.getAST()->getFilename(testbenchFile(""), INLINE_TESTBENCH)), "ASSERT ")))
        return testing::AssertionFailure() << "no output was ever read with a defined bit, so nothing is checked";

    if (!m_options.withInlineTestbench)
        return ranCleanly(runScriptWithout({INLINE_TESTBENCH}));
    return ranCleanly(runCommand({"sh", "ghdl.sh"}, m_export.getTestbenchDestination()));
}

// Each round drops the other testbench, so that the failure of one cannot hide that the other
// missed the fault.
testing::AssertionResult GhdlReplay::catchesFault() const {
    for (const auto& [kept, dropped] :
         {std::pair<std::string, std::string>{FILE_TESTBENCH, INLINE_TESTBENCH}, {INLINE_TESTBENCH, FILE_TESTBENCH}}) {
        const CommandResult result = runScriptWithout({dropped});
        if (result.exitCode == 0)
            return failure(kept + " passed", result);
        // A nonzero exit code is not enough, since VHDL broken by the tampering fails as well. The
        // output must show a failed assertion and name the testbench that was kept.
        if (!contains(result.output(), "(assertion failure)") || !contains(result.output(), kept))
            return failure(kept + " failed, but not in an assertion", result);
    }
    return testing::AssertionSuccess();
}

testing::AssertionResult GhdlReplay::synthesizes() const {
    return accepts("--synth", m_export.getAST()->getRootEntity()->getName());
}

testing::AssertionResult GhdlReplay::analyses(const std::filesystem::path& file) const {
    return accepts("-a", file);
}

// The design is analysed anew on every call, so GHDL works on the current text of the files,
// including what tamper changed. An export without a library name ends up in GHDL's default
// library, "work".
testing::AssertionResult GhdlReplay::accepts(const std::string& command, const std::string& argument) const {
    if (const CommandResult design = runScriptWithout({FILE_TESTBENCH, INLINE_TESTBENCH}); design.exitCode != 0)
        return failure("the design does not analyse", design);

    const std::string library = m_export.getLibrary().empty() ? "work" : m_export.getLibrary();
    const CommandResult result =
        runCommand({"ghdl", command, "--std=08", "--work=" + library, argument}, m_export.getTestbenchDestination());
    if (result.exitCode != 0)
        return testing::AssertionFailure() << "ghdl " << command << " failed:\n" << result.err;
    return testing::AssertionSuccess();
}

// A line is dropped if it mentions a testbench's name anywhere. This works because neither
// TB_inline nor TB_file contains the other; a path or an entity with such a name would lose its
// lines too. The copy is written beside ghdl.sh, which stays whole for passes.
CommandResult GhdlReplay::runScriptWithout(const std::vector<std::string>& testbenches) const {
    std::istringstream script(readFile(testbenchFile("ghdl.sh")));
    std::string kept;
    for (std::string line; std::getline(script, line);)
        if (std::ranges::none_of(testbenches, [&](const std::string& name) { return contains(line, name); }))
            kept += line + '\n';
    utils::writeFile(testbenchFile("partial.sh"), kept);
    return runCommand({"sh", "partial.sh"}, m_export.getTestbenchDestination());
}

// Takes the first file, in the order of analysis, that contains the text, and changes its first
// occurrence there. Later occurrences and files stay as they are.
void GhdlReplay::tamper(std::string_view from, std::string_view to) const {
    for (const std::filesystem::path& file : designFiles())
        if (contains(readFile(file), from))
            return tamper(file, from, to);
    throw std::runtime_error("no design file contains '" + std::string(from) + "'");
}

void GhdlReplay::tamper(const std::filesystem::path& file, std::string_view from, std::string_view to) {
    std::string text = readFile(file);
    if (!contains(text, from))
        throw std::runtime_error(file.string() + " does not contain '" + std::string(from) + "'");
    utils::writeFile(file, text.replace(text.find(from), from.size(), to));
}

std::vector<std::filesystem::path> GhdlReplay::designFiles() const {
    std::vector<std::filesystem::path> files = SynthesisTool::sourceFiles(m_export, true, false);
    for (std::filesystem::path& file : files)
        file = m_export.getDestinationPath() / file;
    return files;
}

std::string GhdlReplay::designText() const {
    std::string text;
    for (const std::filesystem::path& file : designFiles())
        text += readFile(file);
    return text;
}

} // namespace tsvl::test
