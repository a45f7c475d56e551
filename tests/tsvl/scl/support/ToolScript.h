#pragma once

#include "support/Command.h"

namespace tsvl::test {

/// Runs a .tcl, .qsf, .qpf or .do file and the constraints that it names in tclsh, in the file's directory, each in a
/// shell that has the Tcl commands and stand-ins for the vendors' commands, and no other. It fails if a file, command,
/// port, signal or clock does not exist, or the VHDL does not analyse in the given order. The output has a line
/// "read FILE" for each file and one for each thing that was set up, such as "clock clk 10.000": see tool_stubs.tcl.
[[nodiscard]] CommandResult runToolScript(const std::filesystem::path& script, const std::string& topEntity);

} // namespace tsvl::test
