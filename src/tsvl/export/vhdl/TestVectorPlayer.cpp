/*
 * Writes the VHDL process that replays a test vector file: it reads a command, then its arguments
 * line by line, and drives or checks the named port. The constructor prepares the read and action
 * text for the ports of each command, and writeProcess lays them out as one IF chain nested in
 * another. The generated tests call the function from writeDeclarations, so that text has to be in
 * the architecture as well.
 */
#include "tsvl/export/vhdl/TestVectorPlayer.h"

#include "tsvl/export/vhdl/CodeFormatting.h"
#include "tsvl/export/vhdl/NamespaceScope.h"
#include "tsvl/utils/Text.h"

#include <map>

namespace tsvl::vhdl {
namespace {

// The loop uses the index range of v_line for str too, so both strings must start at 1. The calls
// from ifLineIs meet this with a slice from 1 and a string literal.
constexpr std::string_view STRING_COMPARE = R"(
    function stringcompare(v_line : in string; str : in string) return boolean is
    begin
        if not (v_line'length = str'length) then
            return false;
        end if;
        for i in v_line'range loop
            if not (v_line(i) = str(i)) then
                return false;
            end if;
        end loop;
        return true;
)"
                                            "     \n"
                                            "    end function stringcompare;\n";

constexpr std::string_view READ_LINE = "readline(test_vector_file, v_line);\n";

std::string ifLineIs(std::string_view keyword, std::string_view text) {
    return std::string(keyword) + " stringcompare(v_line(1 to v_line'length), " + utils::quoteVhdl(text) + ") THEN\n";
}

} // namespace

TestVectorPlayer::TestVectorPlayer(const CodeFormatting& formatting, const TestbenchPorts& ports, NamespaceScope& scope)
    : m_formatting(formatting) {
    std::vector<Branch> sets;
    // Groups the checks of pins that share an output. A multimap keeps them all, where a map would
    // drop all but the first.
    std::multimap<hlim::NodePort, Branch> checksByOutput;
    for (const TestbenchPorts::Pin& pin : ports.getPins()) {
        const auto& [dataType, width, name] = pin.declaration;
        const std::string variable = scope.allocateAuxiliaryName("v_" + name);
        m_variables.push_back({dataType, width, variable});

        const std::string read = (isVector(dataType) ? "bread(v_line, " : "read(v_line, ") + variable + ");";
        if (pin.isInput)
            sets.push_back({name, read, name + " <= " + variable + ';'});
        // Input pins get a check as well as a set. std_match accepts any value where the expected
        // one is '-', which is how a CHECK record marks bits that do not matter.
        checksByOutput.emplace(
            pin.output, Branch{name, read, "ASSERT std_match(" + name + ", " + variable + ") severity failure;"});
    }

    std::vector<Branch> checks;
    for (auto& [output, check] : checksByOutput)
        checks.push_back(std::move(check));
    m_commands = {{"SET", "signal", std::move(sets)},
                  {"CHECK", "signal", std::move(checks)},
                  {"CLK", "clock", driveLines(ports.getClocks())},
                  {"RST", "clock", driveLines(ports.getResets())}};
}

// All clocks and resets can share the variable v_clk because its value is passed on to the signal
// right after it is read.
std::vector<TestVectorPlayer::Branch> TestVectorPlayer::driveLines(const std::vector<TestbenchPorts::Line>& lines) {
    std::vector<Branch> branches;
    for (const TestbenchPorts::Line& line : lines)
        branches.push_back({line.name, "read(v_line, v_clk);", line.name + " <= v_clk;"});
    return branches;
}

void TestVectorPlayer::writeDeclarations(std::ostream& stream) {
    stream << STRING_COMPARE;
}

// Closes the loop but not the process, so the caller can add what happens after the last record
// and must write the END PROCESS.
void TestVectorPlayer::writeProcess(std::ostream& stream, std::string_view vectorFilename) const {
    m_formatting.indent(stream, 1) << "sim_process : PROCESS\n";
    writeVariables(stream);
    m_formatting.indent(stream, 1) << "BEGIN\n";
    m_formatting.indent(stream, 2) << "file_open(test_vector_file, " << utils::quoteVhdl(vectorFilename)
                                   << ", read_mode);\n";
    // An empty file would skip the loop and look like a passed test, so it is reported as a
    // failure.
    m_formatting.indent(stream, 2) << "IF endfile(test_vector_file) THEN\n";
    m_formatting.indent(stream, 3) << "REPORT \"The test vector file is empty!\";\n";
    m_formatting.indent(stream, 3) << "ASSERT FALSE severity failure;\n";
    m_formatting.indent(stream, 2) << "END IF;\n";

    m_formatting.indent(stream, 2) << "WHILE NOT endfile(test_vector_file) loop\n";
    m_formatting.indent(stream, 3) << READ_LINE;
    for (const Command& command : m_commands) {
        // The first command opens the chain with IF, recognised by its address in m_commands. ADV
        // is handled apart because it names no port.
        m_formatting.indent(stream, 3) << ifLineIs(&command == &m_commands.front() ? "IF" : "ELSIF", command.word);
        writeDispatch(stream, command);
    }
    m_formatting.indent(stream, 3) << ifLineIs("ELSIF", "ADV");
    m_formatting.indent(stream, 4) << READ_LINE;
    m_formatting.indent(stream, 4) << "read(v_line, time_in_ps);\n";
    // Signals assigned since the last wait change only once the process waits here. A CHECK that
    // follows a SET with no ADV between them therefore still sees the earlier values.
    m_formatting.indent(stream, 4) << "wait for time_in_ps * 1 ps;\n";
    writeParseError(stream, 3, "Can't parse line");
    m_formatting.indent(stream, 2) << "end loop;\n";
}

void TestVectorPlayer::writeVariables(std::ostream& stream) const {
    for (const VHDLSignalDeclaration& variable : m_variables) {
        stream << "    VARIABLE " << variable.name << " : ";
        m_formatting.formatDataType(stream, variable);
        stream << ";\n";
    }
    // These names are fixed rather than taken from the scope, and they are listed as reserved in
    // Syntax.cpp. A new one belongs in that list too, or it could hide a port of the same name.
    m_formatting.indent(stream, 2) << "VARIABLE v_line : line;\n";
    m_formatting.indent(stream, 2) << "VARIABLE time_in_ps : integer;\n";
    m_formatting.indent(stream, 2) << "VARIABLE v_clk : std_logic;\n";
    m_formatting.indent(stream, 2) << "FILE test_vector_file : text;\n";
}

void TestVectorPlayer::writeDispatch(std::ostream& stream, const Command& command) const {
    m_formatting.indent(stream, 4) << READ_LINE;
    // The dummy condition lets all branches be written as ELSIF and keeps the chain legal when
    // there are none, as in a design without resets.
    m_formatting.indent(stream, 4) << "IF false THEN\n";
    for (const Branch& branch : command.branches) {
        m_formatting.indent(stream, 4) << ifLineIs("ELSIF", branch.port);
        m_formatting.indent(stream, 5) << READ_LINE;
        m_formatting.indent(stream, 5) << branch.read << '\n';
        m_formatting.indent(stream, 5) << branch.action << '\n';
    }
    writeParseError(stream, 4, "unknown " + std::string(command.portKind));
}

// Must be given the depth of the IF that it closes. The message shows the line read last, which
// for an unknown port is its name and not the command.
void TestVectorPlayer::writeParseError(std::ostream& stream, int depth, const std::string& problem) const {
    m_formatting.indent(stream, depth) << "ELSE\n";
    m_formatting.indent(stream, depth + 1)
        << "REPORT \"An error occured while parsing the test vector file: " << problem
        << ":\" & v_line(1 to v_line'length);\n";
    m_formatting.indent(stream, depth + 1) << "ASSERT FALSE severity failure;\n";
    m_formatting.indent(stream, depth) << "END IF;\n";
}

} // namespace tsvl::vhdl
