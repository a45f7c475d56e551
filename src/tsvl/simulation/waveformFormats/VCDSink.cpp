/*
 * Writes a run as the text of a Value Change Dump. Construction opens the files and notes the
 * clock and reset pins. The first commit leads to `initialize`, which hands out the identifier
 * codes, writes the header with a scope for each node group in use, and dumps the levels of clocks
 * and resets. From then on `advanceTick`, `signalChanged` and `writeLevel` add a line for each
 * tick, change or edge, naming signals by their codes, until `finish` closes the file.
 */
#include "tsvl/simulation/waveformFormats/VCDSink.h"

#include "tsvl/files/OutputFile.h"
#include "tsvl/files/OutputSet.h"
#include "tsvl/hlim/ClockPinAllocation.h"
#include "tsvl/hlim/NodeGroup.h"
#include "tsvl/simulation/Simulator.h"
#include "tsvl/simulation/waveformFormats/VCDFile.h"
#include "tsvl/utils/Exceptions.h"

#include <algorithm>
#include <ctime>
#include <exception>

namespace tsvl::sim {

namespace {

constexpr std::string_view END_OF_SCOPE = "$upscope $end\n";
/// Whose half period is 1 ps, the timescale.
constexpr uint64_t MAX_FREQUENCY_IN_HZ = 500'000'000'000;

/// Counts through all strings of printable characters, the first character fastest.
std::string identifierCode(size_t index) {
    constexpr size_t NUM_CHARACTERS = '~' - '!' + 1;
    std::string code;
    // Taking 1 off in each round leaves no digit that acts as a zero, so no two indices share a
    // code. With 94 characters, index 0 gives `!`, 93 gives `~` and 94 gives `!!`.
    for (size_t rest = index + 1; rest != 0; rest = (rest - 1) / NUM_CHARACTERS)
        code += char('!' + (rest - 1) % NUM_CHARACTERS);
    return code;
}

/// The format has no quoting, and names can come from the user's settings.
std::string asOneToken(std::string name) {
    // Blanks and control characters would split the name. Comparing as unsigned keeps the bytes of
    // non-ASCII characters, which would be negative in a signed char.
    std::ranges::replace_if(
        name, [](unsigned char character) { return character <= ' '; }, '_');
    // A leading `$` would look like a keyword, so `$end` becomes `_$end`. An empty name becomes
    // `_`.
    if (name.empty() || name.front() == '$')
        name.insert(name.begin(), '_');
    return name;
}

std::string startOfScope(const std::string& name) {
    return "$scope module " + asOneToken(name) + " $end\n";
}

std::string variable(size_t width, const std::string& code, const std::string& name) {
    return "$var wire " + std::to_string(width) + ' ' + code + ' ' + asOneToken(name) + " $end\n";
}

std::string localTime() {
    const std::time_t now = std::time(nullptr);
    std::tm fields{};
    localtime_r(&now, &fields);
    std::array<char, 64> text{};
    return {text.data(), std::strftime(text.data(), text.size(), "%Y-%m-%d %X", &fields)};
}

} // namespace

/// One scope of the file: a node group that has tracked signals in or below it.
struct VCDSink::Module {
    hlim::SerialMap<const hlim::NodeGroup, Module> subModules;
    std::vector<size_t> signalIds;
};

VCDSink::Files VCDSink::openFiles(utils::OutputSet* outputs, const std::filesystem::path& fileName,
                                  const std::optional<std::filesystem::path>& logFileName) {
    Files files;
    // Without a given set, one is made for just these files and handed to the sink through
    // `files.own`.
    if (!outputs) {
        std::vector<std::filesystem::path> own{fileName};
        if (logFileName)
            own.push_back(*logFileName);
        files.own = std::make_unique<utils::OutputSet>(own);
        outputs = files.own.get();
    }
    files.vcd = std::make_unique<VCDFile>(*outputs, fileName);
    if (logFileName)
        utils::writeFile(*outputs, *logFileName, "");
    return files;
}

// The files are opened first, so that a sink that fails is never registered with the simulator.
VCDSink::VCDSink(utils::OutputSet& outputs, hlim::Circuit& circuit, Simulator& simulator,
                 const std::filesystem::path& fileName, const std::optional<std::filesystem::path>& logFileName)
    : VCDSink(openFiles(&outputs, fileName, logFileName), circuit, simulator) {}

VCDSink::VCDSink(hlim::Circuit& circuit, Simulator& simulator, const std::filesystem::path& fileName,
                 const std::optional<std::filesystem::path>& logFileName)
    : VCDSink(openFiles(nullptr, fileName, logFileName), circuit, simulator) {}

// The set is declared before the file in the class, so the file is destroyed first.
VCDSink::VCDSink(Files files, hlim::Circuit& circuit, Simulator& simulator)
    : WaveformRecorder(circuit, simulator), m_ownOutputs(std::move(files.own)), m_vcdFile(std::move(files.vcd)) {
    // The pins are fixed here, but their codes stay empty until `assignCodes`.
    const hlim::ClockPinAllocation pins = hlim::extractClockPins(circuit, hlim::Subnet::allForSimulation(circuit));
    for (const auto& pin : pins.clockPins)
        m_clocks.push_back({pin.source, {}});
    for (const auto& pin : pins.resetPins)
        m_resets.push_back({pin.source, {}});
}

VCDSink::~VCDSink() {
    // A sink used on its own puts its file in place when it ends, unless an error cut its run short.
    if (m_ownOutputs && std::uncaught_exceptions() == 0) {
        // An exception that left the destructor would end the program. A caller that has to know
        // about a failure calls `finish` itself.
        try {
            finish();
        } catch (const std::exception&) {
        }
    }
}

void VCDSink::finish() {
    m_vcdFile->close();
}

void VCDSink::checkClock(const std::string& name, const utils::Rational& frequency, std::string_view prefix) {
    // `writeTime` rounds down to picoseconds. At 500 GHz the edges are 1 ps apart and pass; at 1
    // THz those at 0 and 0.5 ps would both be written at 0.
    TSVL_DESIGN_CHECK(frequency <= MAX_FREQUENCY_IN_HZ,
                      std::string(prefix) + "half a period of the clock '" + name +
                          "' is less than the 1 ps that waveforms show, so that two of its edges would be written "
                          "at one time.");
}

void VCDSink::initialize() {
    for (const Line& line : m_clocks)
        checkClock(line.clock->getName(), line.clock->getAbsoluteFrequency());
    // Must precede the declarations, which print the codes.
    assignCodes();
    m_vcdFile->writeText("$date\n" + localTime() + "\n$end\n");
    m_vcdFile->writeText("$version\nTesvel simulation output\n$end\n");
    // Has to match the unit of `writeTime`.
    m_vcdFile->writeText("$timescale\n1ps\n$end\n");
    declareModule(buildModuleTree());
    declareLines();
    m_vcdFile->writeText("$enddefinitions $end\n");
    m_vcdFile->writeText("$dumpvars\n");
    // Covers clocks and resets only. The signals' first values follow in the same commit through
    // `signalChanged`, except for those that are entirely undefined.
    dumpLines();
}

void VCDSink::assignCodes() {
    // One counter runs through signals, clocks and resets, so no code is used twice. With three
    // signals, one clock and one reset, the clock gets `$` and the reset `%`.
    size_t next = 0;
    while (next < m_signals.size())
        m_id2code.push_back(identifierCode(next++));
    for (auto* lines : {&m_clocks, &m_resets})
        for (Line& line : *lines)
            line.code = identifierCode(next++);
}

VCDSink::Module VCDSink::buildModuleTree() const {
    Module top;
    for (size_t id = 0; id < m_signals.size(); ++id) {
        std::vector<const hlim::NodeGroup*> groups;
        // Climbs from the innermost group outwards; the loop below goes through the list backwards
        // to descend from the top, creating the modules that are not there yet. A signal without a
        // group lands in `top`.
        for (const hlim::NodeGroup* group = m_signals[id].nodeGroup; group; group = group->getParent())
            groups.push_back(group);

        Module* module = &top;
        for (auto group = groups.rbegin(); group != groups.rend(); ++group)
            module = &module->subModules[*group];
        module->signalIds.push_back(id);
    }
    return top;
}

// Nested groups come first, each in its own scope, then the signals of this module. The top module
// opens no scope for itself, so its visible signals are declared outside of any.
void VCDSink::declareModule(const Module& module) {
    for (const auto& p : module.subModules) {
        TSVL_CHECK(!p.first->getInstanceName().empty());
        m_vcdFile->writeText(startOfScope(p.first->getInstanceName()));
        declareModule(p.second);
        m_vcdFile->writeText(END_OF_SCOPE);
    }

    declareSignals(module, false);
    // Written for every module, even if it has no hidden signals.
    m_vcdFile->writeText(startOfScope("__hidden"));
    declareSignals(module, true);
    m_vcdFile->writeText(END_OF_SCOPE);
}

void VCDSink::declareSignals(const Module& module, bool hidden) {
    // The widths come from the ranges that the recorder sets up before it calls `initialize`.
    for (const size_t id : module.signalIds)
        if (m_signals[id].isHidden == hidden)
            m_vcdFile->writeText(variable(m_stateRanges[id].size, m_id2code[id], m_signals[id].name));
}

void VCDSink::declareLines() {
    m_vcdFile->writeText(startOfScope("clocks"));
    for (const Line& line : m_clocks)
        m_vcdFile->writeText(variable(1, line.code, line.clock->getName()));
    // A reset is found by its clock too, but shown under its own name.
    for (const Line& line : m_resets)
        m_vcdFile->writeText(variable(1, line.code, line.clock->getResetName()));
    m_vcdFile->writeText(END_OF_SCOPE);
}

void VCDSink::dumpLines() {
    const auto dump = [this](const Line& line, LineLevel level) {
        // An undefined level is left out, so the line has no value until its first edge.
        if (level.defined)
            m_vcdFile->writeScalar(level.value, true, line.code);
    };
    for (const Line& line : m_clocks)
        dump(line, m_simulator.getValueOfClock(line.clock));
    for (const Line& line : m_resets)
        dump(line, m_simulator.getValueOfReset(line.clock));
}

void VCDSink::writeLevel(const std::vector<Line>& lines, const hlim::Clock* clock, bool level) {
    // A clock that was not among the pins at construction is ignored. An empty code means that the
    // header is still to come, and a value ahead of it would have nothing to refer to.
    const auto line = std::ranges::find(lines, clock, &Line::clock);
    if (line != lines.end() && !line->code.empty())
        m_vcdFile->writeScalar(level, true, line->code);
}

void VCDSink::signalChanged(size_t id) {
    const auto [offset, size] = m_stateRanges[id];
    // A vector of one bit keeps the vector form, as in `b1 !`, while a single bit is written as
    // `1!`.
    if (size != 1 || m_signals[id].isBVec)
        m_vcdFile->writeVector(m_trackedState, offset, size, m_id2code[id]);
    else
        m_vcdFile->writeScalar(m_trackedState.get(DefaultConfig::VALUE, offset),
                               m_trackedState.get(DefaultConfig::DEFINED, offset), m_id2code[id]);
}

// Writes a time for every tick, also if no change follows it.
void VCDSink::advanceTick(const utils::Rational& time) {
    m_vcdFile->writeTime(time);
}

} // namespace tsvl::sim
