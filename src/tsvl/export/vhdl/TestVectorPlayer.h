#pragma once

#include "tsvl/export/vhdl/TestbenchPorts.h"

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace tsvl::vhdl {

class CodeFormatting;
class NamespaceScope;

/// The VHDL that reads a TestVectorFile and carries out its records on a testbench's signals.
class TestVectorPlayer {
public:
    /// The variables that the values are read into get their names from `scope`.
    TestVectorPlayer(const CodeFormatting& formatting, const TestbenchPorts& ports, NamespaceScope& scope);

    /// What the process needs from the architecture's declarative part.
    static void writeDeclarations(std::ostream& stream);
    /// The process, up to where the file is exhausted.
    void writeProcess(std::ostream& stream, std::string_view vectorFilename) const;

private:
    /// What a command does when it names one port.
    struct Branch {
        std::string port;
        std::string read;
        std::string action;
    };
    struct Command {
        std::string_view word;
        std::string_view portKind;
        std::vector<Branch> branches;
    };

    [[nodiscard]] static std::vector<Branch> driveLines(const std::vector<TestbenchPorts::Line>& lines);

    void writeVariables(std::ostream& stream) const;
    void writeDispatch(std::ostream& stream, const Command& command) const;
    /// The ELSE that ends a dispatch.
    void writeParseError(std::ostream& stream, int depth, const std::string& problem) const;

    const CodeFormatting& m_formatting;
    std::vector<VHDLSignalDeclaration> m_variables;
    std::vector<Command> m_commands;
};

} // namespace tsvl::vhdl
