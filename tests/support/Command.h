#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tsvl::test {

struct CommandResult {
    int exitCode; ///< 128 plus the signal's number if one ended the program.
    std::string out;
    std::string err;

    [[nodiscard]] std::string output() const { return out + err; }
};

/// Runs a program from the PATH and waits for it. A missing program throws: no check may pass for want of its tool.
[[nodiscard]] CommandResult runCommand(const std::vector<std::string>& arguments,
                                       const std::filesystem::path& workingDirectory = ".");

} // namespace tsvl::test
