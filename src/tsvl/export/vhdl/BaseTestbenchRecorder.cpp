/*
 * Writes the parts of a VHDL testbench that stay the same whatever stimulus is recorded: context
 * clause, empty entity, signal declarations, the instance of the top entity and the closing lines.
 * The ports collected from the root entity give the signals and the instance one common set of
 * names. writeHead stops before the architecture's BEGIN and writeFooter expects an open stimulus
 * process, so the lines between them are left to the caller.
 */
#include "tsvl/export/vhdl/BaseTestbenchRecorder.h"

#include "tsvl/export/vhdl/AST.h"
#include "tsvl/export/vhdl/Entity.h"
#include "tsvl/simulation/Simulator.h"
#include "tsvl/utils/Exceptions.h"

namespace tsvl::vhdl {
namespace {

void writeLineDeclaration(std::ostream& stream, const std::string& name, sim::LineLevel level) {
    // The digit comes from adding the level to '0', so a high level gives '1'. An undefined level
    // gives 'X' whatever its value holds.
    stream << "    SIGNAL " << name << " : STD_LOGIC := '" << (level.defined ? char('0' + level.value) : 'X') << "';\n";
}

} // namespace

BaseTestbenchRecorder::BaseTestbenchRecorder(const AST& ast, sim::Simulator& simulator, std::string name)
    : m_ast(ast), m_simulator(simulator), m_ports(*ast.getRootEntity()),
      m_namespaceScope(ast.getCodeFormatting(), nullptr), m_name(std::move(name)) {
    // Reserved before any label is allocated, since the signals of the architecture bear exactly
    // the names of the ports.
    for (const std::string& port : m_ports.getNames())
        m_namespaceScope.reserveName(port);
}

void BaseTestbenchRecorder::rejectRead(const hlim::NodePort& output) {
    if (hlim::getOutputWidth(output) != 0)
        TSVL_FAIL("Can only record asserts for signals that are output pins!");
}

const CodeFormatting& BaseTestbenchRecorder::formatting() const {
    return m_ast.getCodeFormatting();
}

void BaseTestbenchRecorder::writeHead(std::ostream& stream, std::string_view useClause) const {
    stream << "\nLIBRARY ieee;\nUSE ieee.std_logic_1164.ALL;\nUSE ieee.numeric_std.all;\n" << useClause << "\n\n";
    stream << "ENTITY " << m_name << " IS\nEND " << m_name << ";\n\n";
    stream << "ARCHITECTURE tb OF " << m_name << " IS\n\n";
    writeSignalDeclarations(stream);
}

void BaseTestbenchRecorder::writeSignalDeclarations(std::ostream& stream) const {
    for (const TestbenchPorts::Line& clock : m_ports.getClocks())
        writeLineDeclaration(stream, clock.name, m_simulator.getValueOfClock(clock.clock));
    for (const TestbenchPorts::Line& reset : m_ports.getResets())
        writeLineDeclaration(stream, reset.name, m_simulator.getValueOfReset(reset.clock));
    // Pins get no initial value, so each starts at the default of its VHDL type, 'U' for
    // STD_LOGIC, until something drives it.
    for (const TestbenchPorts::Pin& pin : m_ports.getPins()) {
        stream << "    SIGNAL " << pin.declaration.name << " : ";
        formatting().formatDataType(stream, pin.declaration);
        stream << ";\n";
    }
    stream << "    SIGNAL TB_testbench_is_done : STD_LOGIC := '0';\n";
}

void BaseTestbenchRecorder::writeInstance(std::ostream& stream) const {
    std::vector<std::string> associations;
    for (const std::string& port : m_ports.getNames())
        associations.push_back(port + " => " + port);

    indent(stream, 1) << "inst_root : entity work." << m_ast.getRootEntity()->getName() << "(impl)";
    formatting().formatPortMap(stream, 1, associations);
}

void BaseTestbenchRecorder::writeFooter(std::ostream& stream) {
    stream << "TB_testbench_is_done <= '1';\nWAIT;\nEND PROCESS;\nEND;\n";
}

void BaseTestbenchRecorder::writeCutShortNote(std::ostream& stream) {
    stream << "-- The recording was cut short by an error, so this testbench is left incomplete.\n";
}

} // namespace tsvl::vhdl
