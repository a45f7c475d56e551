/*
 * Analyses the vendor models into a temporary directory, then lets tclsh run the stub script on
 * the given script, from that script's own directory.
 */
#include "tsvl/scl/support/ToolScript.h"

#include "tsvl/scl/support/VendorModels.h"

namespace tsvl::test {

CommandResult runToolScript(const std::filesystem::path& script, const std::string& topEntity) {
    const TempDir work;
    analyseLibraries(vendorModels(), work.path());
    return runCommand(
        {"tclsh", projectFile("tests/tsvl/scl/support/tool_stubs.tcl"), work.path(), topEntity, script.filename()},
        script.parent_path());
}

} // namespace tsvl::test
