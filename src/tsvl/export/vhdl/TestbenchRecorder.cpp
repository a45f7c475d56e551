#include "tsvl/export/vhdl/TestbenchRecorder.h"

#include "tsvl/export/vhdl/AST.h"
#include "tsvl/hlim/Clock.h"
#include "tsvl/state/BitSpelling.h"
#include "tsvl/utils/Exceptions.h"

#include <algorithm>
#include <exception>

namespace tsvl::vhdl {
namespace {

using Pin = TestbenchPorts::Pin;

std::string spell(const sim::ValueView& value) {
    std::string bits(value.width + sim::SPELLING_OVERRUN, ' ');
    sim::spellBits(bits.data(), value.value.data(), value.defined.data(), value.width);
    bits.resize(value.width);
    return bits;
}

std::string literal(const Pin& pin, const std::string& bits) {
    const char quote = isVector(pin.declaration.dataType) ? '"' : '\'';
    return quote + bits + quote;
}

bool canBeChecked(const Pin* pin) {
    return pin->declaration.width == 0 || pin->isAnyBitDefined();
}

/// Where a tick's stimuli, and then its checks, are written: in quarters of the time from it to the next tick.
constexpr unsigned STIMULI_AT = 2;
constexpr unsigned CHECKS_AT = 3;

// Ticks come at the clock's edges, half a period apart. The edge, the stimuli, the checks and the next edge are each
// rounded down to a whole femtosecond, and two that fall into the same one share a delta cycle: the registers then take
// the stimuli at the edge before theirs, or a check reads outputs that have not settled. So the closest two, this many
// quarters of half a period apart, must be a femtosecond apart at least.
constexpr unsigned CLOSEST_QUARTERS = std::min({STIMULI_AT, CHECKS_AT - STIMULI_AT, QUARTERS - CHECKS_AT});
static_assert(2 * QUARTERS % CLOSEST_QUARTERS == 0);
/// The shortest period that keeps them so.
constexpr uint64_t SHORTEST_PERIOD_IN_FS = 2 * QUARTERS / CLOSEST_QUARTERS;

} // namespace

TestbenchRecorder::TestbenchRecorder(utils::OutputSet& outputs, const AST& ast, sim::Simulator& simulator,
                                     const std::filesystem::path& directory, std::string name)
    : BaseTestbenchRecorder(ast, simulator, std::move(name)), m_outputs(&outputs),
      m_file(outputs, ast.getFilename(directory, getName())) {
    for (const TestbenchPorts::Line& clock : m_ports.getClocks())
        m_clockProcessLabels.push_back(m_namespaceScope.allocateAuxiliaryName("clock_process_" + clock.name));
}

TestbenchRecorder::~TestbenchRecorder() {
    // A run that an error cut short must not leave a testbench that passes.
    if (isCutShort()) {
        if (std::exchange(m_inProcess, false))
            writeCutShortNote(m_file);
        return;
    }
    endProcess();
    try {
        m_file.close();
    } catch (const std::exception&) {
        // Nothing is reported here.
    }
}

void TestbenchRecorder::finish() {
    endProcess();
    m_file.close();
}

void TestbenchRecorder::endProcess() {
    if (std::exchange(m_inProcess, false))
        writeFooter(m_file);
}

void TestbenchRecorder::onPowerOn() {
    m_file = utils::OutputFile(*m_outputs, m_file.path());
    m_ports.attach(m_simulator);
    m_femtosecondsWaited = 0;
    m_lastTickTime = 0;

    writeHead(m_file, "use std.env.finish;");
    m_file << "BEGIN\n";
    writeInstance(m_file);
    for (size_t i = 0; i < m_clockProcessLabels.size(); ++i)
        writeClockProcess(m_ports.getClocks()[i], m_clockProcessLabels[i]);
    indent(m_file, 1) << "sim_process : PROCESS\n";
    indent(m_file, 1) << "BEGIN\n";
    m_inProcess = true;
}

void TestbenchRecorder::checkClock(const std::string& name, const utils::Rational& frequency, std::string_view prefix) {
    TSVL_DESIGN_CHECK(frequency <= utils::Rational(FEMTOSECONDS_PER_SECOND, SHORTEST_PERIOD_IN_FS),
                      std::string(prefix) + "The period of the clock '" + name + "' is less than the " +
                          std::to_string(SHORTEST_PERIOD_IN_FS) +
                          " fs that a testbench needs to keep its stimuli and checks a femtosecond apart from each "
                          "other and from the clock's edges.");
}

void TestbenchRecorder::writeClockProcess(const TestbenchPorts::Line& clock, const std::string& label) {
    const utils::Rational frequency = clock.clock->getAbsoluteFrequency();
    checkClock(clock.name, frequency);
    const Femtoseconds halfPeriod = interpolate(0, utils::Rational(1) / frequency, 2);

    // A clock that dropped the fraction of a femtosecond would, in a long run, drift past the stimuli and checks.
    const uint32_t remainder = halfPeriodRemainder(frequency);
    indent(m_file, 1) << label << " : PROCESS\n";
    if (remainder != 0)
        indent(m_file, 2) << "VARIABLE v_lead : natural := 0;\n";
    indent(m_file, 1) << "BEGIN\n";
    indent(m_file, 2) << "WAIT FOR " << formatTime(halfPeriod) << ";\n";
    if (remainder != 0) {
        indent(m_file, 2) << "v_lead := v_lead MOD " << FEMTOSECOND_FRACTIONS << " + " << remainder << ";\n";
        indent(m_file, 2) << "IF v_lead >= " << FEMTOSECOND_FRACTIONS << " THEN WAIT FOR 1 fs; END IF;\n";
    }
    indent(m_file, 2) << clock.name << " <= not " << clock.name << ";\n";
    indent(m_file, 2) << "IF TB_testbench_is_done = '1' THEN WAIT; END IF;\n";
    indent(m_file, 1) << "END PROCESS;\n";
}

void TestbenchRecorder::onSimProcOutputRead(const hlim::NodePort& output, const sim::BitVectorState&) {
    if (!m_ports.noteRead(output))
        rejectRead(output);
}

void TestbenchRecorder::onNewTick(const utils::Rational& time) {
    checkFitsVhdlTime(getName(), time);
    // A tick of no length leaves the design no time to settle, so it is written along with the next.
    if (time == m_lastTickTime)
        return;

    if (m_ports.hasStimuli()) {
        advanceTimeTo(interpolate(m_lastTickTime, time, STIMULI_AT));
        writeStimuli();
    }
    if (std::ranges::any_of(m_ports.getReadPins(), canBeChecked)) {
        advanceTimeTo(interpolate(m_lastTickTime, time, CHECKS_AT));
        for (const Pin* pin : m_ports.getReadPins())
            if (canBeChecked(pin))
                writeAsserts(*pin);
    }
    m_ports.clearNotes();
    m_lastTickTime = time;
}

void TestbenchRecorder::writeStimuli() {
    m_ports.forEachAssignedPin([&](const Pin& pin) {
        indent(m_file, 2) << pin.declaration.name << " <= " << literal(pin, spell(pin.value)) << ";\n";
    });
    m_ports.forEachChangedReset([&](const std::string& name, bool level) {
        indent(m_file, 2) << name << " <= '" << char('0' + level) << "';\n";
    });
}

void TestbenchRecorder::writeAsserts(const Pin& pin) {
    const std::string& name = pin.declaration.name;
    const std::string bits = spell(pin.value);
    if (bits.find('X') == std::string::npos) {
        indent(m_file, 2) << "ASSERT " << name << " = " << literal(pin, bits) << " severity failure;\n";
        return;
    }
    for (size_t index = 0; index < bits.size(); ++index)
        if (const char bit = bits[bits.size() - 1 - index]; bit != 'X')
            m_file << "ASSERT " << name << '(' << index << ") = '" << bit << "' severity failure;\n";
}

void TestbenchRecorder::advanceTimeTo(Femtoseconds time) {
    for (const std::string& wait : formatSplitTime({time.count - m_femtosecondsWaited, time.exact}))
        indent(m_file, 2) << "WAIT FOR " << wait << ";\n";
    m_femtosecondsWaited = time.count;
}

void TestbenchRecorder::advanceTimeToLastTick() {
    advanceTimeTo(interpolate(m_lastTickTime, m_lastTickTime, 0));
}

void TestbenchRecorder::onAnnotationStart(const utils::Rational&, const std::string& id,
                                          const std::string& description) {
    advanceTimeToLastTick();
    m_file << '\n';
    writeComment("Begin: " + id);
    if (description.ends_with('\n')) {
        writeComment(std::string_view(description).substr(0, description.size() - 1));
        m_file << '\n';
    } else if (!description.empty()) {
        writeComment(description);
    }
}

void TestbenchRecorder::onAnnotationEnd(const utils::Rational&, const std::string& id) {
    advanceTimeToLastTick();
    writeComment("End: " + id);
    m_file << '\n';
}

void TestbenchRecorder::writeComment(std::string_view text) {
    formatting().formatCommentLines(m_file, 2, text);
}

} // namespace tsvl::vhdl
