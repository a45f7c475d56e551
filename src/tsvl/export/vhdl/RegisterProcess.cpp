/*
 * Collects the signals that a clocked process touches and prints the process as VHDL text. All its
 * registers follow the one m_config, so a single edge test, and at most one reset test, covers the
 * whole register list. Reset values and loads are written by separate passes over that list,
 * placed according to the reset type.
 */
#include "tsvl/export/vhdl/RegisterProcess.h"

#include "tsvl/export/vhdl/ExpressionFormatter.h"
#include "tsvl/export/vhdl/Literals.h"
#include "tsvl/export/vhdl/LiveLogic.h"
#include "tsvl/hlim/coreNodes/Node_Register.h"

namespace tsvl::vhdl {

using namespace hlim;

void RegisterProcess::extractSignals() {
    m_clocks.insert(m_config.clock);
    if (m_config.reset)
        m_resets.insert(m_config.reset);
    for (const BaseNode* reg : m_nodes) {
        for (const NodePort operand : getOperands(reg))
            addInputIfExternal(operand);
        // Even if only this process reads it: a variable would take its new value before the others have read the old.
        m_outputs.insert(outputOf(reg));
    }
    verifySignalUnique();
}

// An asynchronous reset is tested ahead of the clock edge, so its signal must be in the
// sensitivity list and the edge test becomes an ELSIF. A synchronous reset is tested inside the
// edge branch, where the clock alone has to wake the process.
void RegisterProcess::writeVHDL(std::ostream& stream, int indentation) const {
    const bool isAsynchronous = m_config.hasReset(RegisterConfig::ResetType::ASYNCHRONOUS);
    std::string sensitivityList = m_namespaceScope.getClockName(m_config.clock).name;
    if (isAsynchronous)
        sensitivityList += ", " + m_namespaceScope.getResetName(m_config.reset).name;

    formatting().formatProcessComment(stream, indentation, m_name, m_comment);
    writeHead(stream, indentation, sensitivityList);
    if (isAsynchronous)
        writeResetBranch(stream, indentation + 1);
    indent(stream, indentation + 1) << (isAsynchronous ? "ELSIF (" : "IF (") << m_config.edgeCondition(m_namespaceScope)
                                    << ") THEN\n";
    if (m_config.hasReset(RegisterConfig::ResetType::SYNCHRONOUS)) {
        // writeResetBranch leaves its IF open, so the ELSE and END IF that follow belong to it. In
        // the asynchronous case the ELSIF continues it instead.
        writeResetBranch(stream, indentation + 2);
        indent(stream, indentation + 2) << "ELSE\n";
        writeLoads(stream, indentation + 3);
        indent(stream, indentation + 2) << "END IF;\n";
    } else {
        writeLoads(stream, indentation + 2);
    }
    indent(stream, indentation + 1) << "END IF;\n";
    writeEnd(stream, indentation);
}

// Precondition: each register of a process with a reset has a constant reset value, because the
// result of findResetValue is dereferenced.
void RegisterProcess::writeResetBranch(std::ostream& stream, int depth) const {
    indent(stream, depth) << "IF (" << m_config.resetCondition(m_namespaceScope) << ") THEN\n";
    for (const BaseNode* reg : m_nodes) {
        const VHDLSignalDeclaration& output = m_namespaceScope.getNodePortName(outputOf(reg));
        indent(stream, depth + 1) << output.name << " <= "
                                  << formatConstant(*findResetValue(*nodeCast<Node_Register>(reg)), output.dataType)
                                  << ";\n";
    }
}

void RegisterProcess::writeLoads(std::ostream& stream, int depth) const {
    // The order of the registers does not affect the result: signal assignments take effect when
    // the process suspends, so two registers that swap values both read the old ones.
    for (const BaseNode* reg : m_nodes) {
        ExpressionFormatter expressions(*this);
        const VHDLSignalDeclaration& output = m_namespaceScope.getNodePortName(outputOf(reg));
        const std::string data = expressions.formatValue(reg->getDriver(Node_Register::DATA), output, depth);
        writeGuarded(stream, depth, formatting(), expressions.formatEnable(reg->getDriver(Node_Register::ENABLE)),
                     output.name + " <= " + data);
    }
}

} // namespace tsvl::vhdl
