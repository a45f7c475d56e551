#pragma once

#include "tsvl/export/vhdl/NamespaceScope.h"
#include "tsvl/export/vhdl/TestbenchPorts.h"
#include "tsvl/state/SimulatorCallbacks.h"

#include <exception>
#include <iosfwd>
#include <string>
#include <vector>

namespace tsvl::vhdl {

class AST;

/// Watches a simulation and turns it into a VHDL testbench that drives the top entity in the same way and checks every
/// output that a process has read. A tick is written when the next one begins, so the last one is not part of the
/// testbench. Another power-on starts the testbench over.
class BaseTestbenchRecorder : public sim::SimulatorCallbacks {
public:
    /// Also that of the testbench's one design unit, its entity, and of the file that holds it.
    [[nodiscard]] const std::string& getName() const { return m_name; }
    /// The files that the testbench opens in the directory in which it is run.
    [[nodiscard]] const std::vector<std::string>& getAuxiliaryDataFiles() const { return m_auxiliaryDataFiles; }

    /// Completes and closes the files. Throws a runtime error naming one that could not be written in full.
    virtual void finish() = 0;

    void onReset(const hlim::Clock* clock, bool level) override { m_ports.noteReset(clock, level); }
    void onSimProcOutputOverridden(const hlim::NodePort& output, const sim::BitVectorState&) override {
        m_ports.noteAssignment(output);
    }

protected:
    BaseTestbenchRecorder(const AST& ast, sim::Simulator& simulator, std::string name);

    /// For a read that no pin can be checked for. One of no bits is let pass, since pins of no bits lose their drivers.
    static void rejectRead(const hlim::NodePort& output);

    [[nodiscard]] const CodeFormatting& formatting() const;
    std::ostream& indent(std::ostream& stream, int depth) const { return formatting().indent(stream, depth); }

    /// From the context clause, which ends in `useClause`, to the last signal declaration. Clocks and resets start at
    /// their present levels: nothing else tells the testbench of the reset at power-on.
    void writeHead(std::ostream& stream, std::string_view useClause) const;
    void writeInstance(std::ostream& stream) const;
    /// Stops the clocks and ends the stimulus process and the architecture.
    static void writeFooter(std::ostream& stream);

    /// Whether an error unwinds the stack through the recorder's destruction. The run did not reach its end then, and
    /// the testbench must be left without its footer, so that no tool takes it for the whole run.
    [[nodiscard]] bool isCutShort() const { return std::uncaught_exceptions() > m_uncaughtExceptions; }
    /// Says so at the end of such a testbench.
    static void writeCutShortNote(std::ostream& stream);

    const AST& m_ast;
    sim::Simulator& m_simulator;
    TestbenchPorts m_ports;
    /// For the testbench's own labels and variables, which must not hide a port.
    NamespaceScope m_namespaceScope;
    std::vector<std::string> m_auxiliaryDataFiles;

private:
    void writeSignalDeclarations(std::ostream& stream) const;

    std::string m_name;
    /// Those under way when the recorder was made, which its destruction then does not count.
    int m_uncaughtExceptions = std::uncaught_exceptions();
};

} // namespace tsvl::vhdl
