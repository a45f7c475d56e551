#pragma once

#include "tsvl/export/vhdl/Process.h"

namespace tsvl::vhdl {

/// The process of all combinational nodes of a block or area. What leaves it and what it keeps in a variable gets a
/// statement; all else is unfolded into the expressions that read it.
class CombinatoryProcess : public Process {
public:
    CombinatoryProcess(BaseGrouping& parent, const std::string& desiredName) : Process(parent, desiredName, false) {}

    void extractSignals() override;
    void writeVHDL(std::ostream& stream, int indentation) const override;

private:
    void extractPorts(const hlim::BaseNode* node);
    void extractConstant(const hlim::BaseNode* node);
    void extractVariables(const hlim::BaseNode* node);
    /// Does nothing for a port that has a name already, or is a pin.
    void addVariable(hlim::NodePort port);
    /// Adds the variables that keep every expression small, however long a chain of logic is and however often it is
    /// read. Loops are cut too, so that they show as cyclic statements.
    void cutLargeExpressions();
};

} // namespace tsvl::vhdl
