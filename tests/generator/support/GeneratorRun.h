#pragma once

#include "support/Command.h"
#include "support/Files.h"

#include <gtest/gtest.h>

#include <functional>

namespace tsvl::utils {
class OutputSet;
class YamlConfigTree;
} // namespace tsvl::utils

namespace tsvl::test {

/// The built vigil-gen.
[[nodiscard]] std::filesystem::path generatorProgram();

/// Runs the program in a temporary directory that holds the YAML text as "config.yaml".
///
///     const GeneratorRun run("synthesis_tool: ghdl");
///     ASSERT_TRUE(run.succeeded());
///     EXPECT_TRUE(run.passesGhdl());
class GeneratorRun : public TempDir {
public:
    explicit GeneratorRun(std::string_view yaml, std::vector<std::string> arguments = {"config.yaml"});

    [[nodiscard]] const CommandResult& result() const { return m_result; }

    /// Exit code 0, and no check has failed.
    [[nodiscard]] testing::AssertionResult succeeded() const;
    /// Exit code 1, and an "error: " that holds `text`.
    [[nodiscard]] testing::AssertionResult failedWith(std::string_view text) const;
    /// The ghdl.sh in that directory runs to its end, and nothing reports an error.
    [[nodiscard]] testing::AssertionResult passesGhdl(const std::filesystem::path& testbenchPath = "vhdl") const;

    [[nodiscard]] std::string read(const std::filesystem::path& file) const { return readFile(*this / file); }
    /// The files below the directory, but for the configuration: relative and sorted.
    [[nodiscard]] std::vector<std::string> writtenFiles() const;

private:
    CommandResult m_result;
};

/// Exit code 0, and no check has failed.
[[nodiscard]] testing::AssertionResult succeeded(const CommandResult& result);
/// Exit code 1, and an "error: " that holds each of `parts`.
[[nodiscard]] testing::AssertionResult failedWith(const CommandResult& result, const std::vector<std::string>& parts);
/// Ended by `signal`, as its parent expects of it: not by an exit, even with the code a shell gives for that signal.
[[nodiscard]] testing::AssertionResult endedBy(const CommandResult& result, int signal);

/// The program's main on `file`, inside this process, with `generate` in place of the generator, which can so be given
/// what no configuration selects: the exit code and the standard error stream.
[[nodiscard]] CommandResult runInProcess(const char* file,
                                         const std::function<int(utils::YamlConfigTree&, utils::OutputSet&)>& generate);

/// Four lines that switch the outputs and the fuzzing off, so that the settings a test appends begin at line 5.
inline constexpr std::string_view NO_OUTPUTS = "vhdl: {disable: true}\n"
                                               "doc: {disable: true}\n"
                                               "waveforms: {disable: true}\n"
                                               "fuzzing_test: {num_batches: 0}\n";

/// The lines of the standard output that begin with "Warning: ", in their order.
[[nodiscard]] std::vector<std::string> warningsOf(const CommandResult& result);

/// The longest identifier in the VHDL files of `directory`, comments and string literals aside.
[[nodiscard]] std::string longestIdentifier(const std::filesystem::path& directory);

} // namespace tsvl::test
