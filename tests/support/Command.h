#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tsvl::test {

struct CommandResult {
    int exitCode; ///< 128 plus the signal's number if one ended the program.
    std::string out;
    std::string err;
    /// The signal that ended the program; 0 if it exited, also with the code a shell gives for a signal.
    int signal = 0;

    [[nodiscard]] std::string output() const { return out + err; }
};

/// The exit code of a program that waitpid() reported `status` for: 128 plus the signal's number if one ended it.
[[nodiscard]] int exitCodeOf(int status);
/// How a program that waitpid() reported `status` for ended, with what it wrote to `out` and `err`.
[[nodiscard]] CommandResult resultOf(int status, std::string out = "", std::string err = "");

/// Where a program's standard error goes: to `err`, or into `out` as on a terminal, in the order it was written.
enum class ErrorStream { APART, WITH_OUTPUT };

/// Runs a program from the PATH and waits for it. A missing program throws: no check may pass for want of its tool.
[[nodiscard]] CommandResult runCommand(const std::vector<std::string>& arguments,
                                       const std::filesystem::path& workingDirectory = ".",
                                       ErrorStream errorStream = ErrorStream::APART);

/// Copies everything in `from` into `to`, with all that `cp -a` keeps: other inodes, the same names, times and
/// owners. Throws if it cannot.
void copyInto(const std::filesystem::path& from, const std::filesystem::path& to);

} // namespace tsvl::test
