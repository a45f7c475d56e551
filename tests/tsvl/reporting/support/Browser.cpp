/*
 * Puts python3 and the script in front of the steps and runs all as one command.
 */
#include "tsvl/reporting/support/Browser.h"

#include "support/Files.h"

namespace tsvl::test {

CommandResult browse(const std::filesystem::path& directory, std::vector<std::string> steps) {
    steps.insert(steps.begin(), {"python3", projectFile("tests/tsvl/reporting/support/browse.py")});
    return runCommand(steps, directory);
}

} // namespace tsvl::test
