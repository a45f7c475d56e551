#include "tsvl/export/vhdl/FileBasedTestbenchRecorder.h"

#include "tsvl/export/vhdl/AST.h"
#include "tsvl/hlim/Clock.h"
#include "tsvl/hlim/Node.h"
#include "tsvl/utils/Exceptions.h"

#include <algorithm>
#include <exception>

namespace tsvl::vhdl {
namespace {

using Pin = TestbenchPorts::Pin;

/// Half a period is divided into quarters of whole picoseconds, to keep stimuli and checks off the clock's edges.
constexpr uint64_t MAX_FREQUENCY_IN_HZ = 125'000'000'000;

} // namespace

FileBasedTestbenchRecorder::FileBasedTestbenchRecorder(utils::OutputSet& outputs, const AST& ast,
                                                       sim::Simulator& simulator,
                                                       const std::filesystem::path& directory, std::string name)
    : BaseTestbenchRecorder(ast, simulator, std::move(name)), m_outputs(&outputs),
      m_vhdlPath(ast.getFilename(directory, getName())), m_vectorPath(vectorPath(directory, getName())),
      m_player(formatting(), m_ports, m_namespaceScope), m_vectors(std::in_place, outputs, m_vectorPath) {
    m_auxiliaryDataFiles.push_back(m_vectorPath.filename().string());
}

FileBasedTestbenchRecorder::~FileBasedTestbenchRecorder() {
    if (m_testbench && isCutShort()) {
        writeCutShortNote(*m_testbench);
        return;
    }
    try {
        finish();
    } catch (const std::exception&) {
        // Nothing is reported here; a testbench whose vectors failed stays incomplete.
    }
}

void FileBasedTestbenchRecorder::finish() {
    try {
        m_vectors->close();
    } catch (...) {
        // Vectors that cannot be written in full leave the testbench incomplete for good.
        m_testbench.reset();
        throw;
    }
    if (m_testbench) {
        writeFooter(*m_testbench);
        m_testbench->close();
        m_testbench.reset();
    }
}

void FileBasedTestbenchRecorder::checkClock(const std::string& name, const utils::Rational& frequency,
                                            std::string_view prefix) {
    TSVL_DESIGN_CHECK(frequency <= MAX_FREQUENCY_IN_HZ, std::string(prefix) + "The period of the clock '" + name +
                                                            "' is less than the 8 ps that test vectors need.");
}

void FileBasedTestbenchRecorder::onPowerOn() {
    for (const TestbenchPorts::Line& line : m_ports.getClocks())
        checkClock(line.name, line.clock->getAbsoluteFrequency());

    // The testbench of an earlier run goes first: beside this run's vectors, it would pass.
    writeTestbenchVHDL();
    m_vectors.emplace(*m_outputs, m_vectorPath);
    m_ports.attach(m_simulator);
    m_lastTickTime = Picoseconds();
}

void FileBasedTestbenchRecorder::writeTestbenchVHDL() {
    m_testbench.reset();
    utils::OutputFile& file = m_testbench.emplace(*m_outputs, m_vhdlPath);
    writeHead(file, "USE std.textio.all;");
    TestVectorPlayer::writeDeclarations(file);
    file << "    BEGIN\n";
    writeInstance(file);
    m_player.writeProcess(file, m_vectorPath.filename().string());
    file.flush();
}

void FileBasedTestbenchRecorder::onClock(const hlim::Clock* clock, bool level) {
    for (const TestbenchPorts::Line& line : m_ports.getClocks())
        if (line.clock == clock)
            m_vectors->writeClock(line.name, level);
}

void FileBasedTestbenchRecorder::onSimProcOutputRead(const hlim::NodePort& output, const sim::BitVectorState&) {
    if (!m_ports.noteRead(output) && !hlim::isNode<hlim::Node_Pin>(m_ast.getLiveLogic().getSource(output).node))
        rejectRead(output);
}

void FileBasedTestbenchRecorder::onNewTick(const utils::Rational& time) {
    // The limit also keeps a very slow clock from filling the disk with waits.
    checkFitsVhdlTime(getName(), time);
    const Picoseconds now(time);

    // A tick of no length leaves the design no time to settle, so it is written along with the next.
    if (now == m_lastTickTime)
        return m_vectors->writeAdvance(0);

    writeTick(uint64_t(now.since(m_lastTickTime)));
    m_ports.clearNotes();
    m_lastTickTime = now;
}

void FileBasedTestbenchRecorder::writeTick(uint64_t picoseconds) {
    const bool hasChecks = std::ranges::any_of(m_ports.getReadPins(), &Pin::isAnyBitDefined);
    uint64_t remaining = picoseconds;
    const auto advance = [&](uint64_t step) {
        m_vectors->writeAdvance(step);
        remaining -= step;
    };

    if (m_ports.hasStimuli()) {
        advance(picoseconds / (hasChecks ? 4 : 2));
        writeStimuli();
    }
    if (hasChecks) {
        advance(picoseconds / 2);
        writeChecks();
    }
    advance(remaining);
}

void FileBasedTestbenchRecorder::writeStimuli() {
    m_ports.forEachAssignedPin([&](const Pin& pin) { m_vectors->writeSet(pin.declaration.name, pin.value); });
    m_ports.forEachChangedReset([&](const std::string& name, bool level) { m_vectors->writeReset(name, level); });
}

void FileBasedTestbenchRecorder::writeChecks() {
    for (const Pin* pin : m_ports.getReadPins())
        if (pin->isAnyBitDefined())
            m_vectors->writeCheck(pin->declaration.name, pin->value);
}

} // namespace tsvl::vhdl
