#include "generator/support/GeneratorRun.h"

#include "tsvl/utils/OutputFile.h"

#include <algorithm>

namespace tsvl::test {

namespace {

constexpr const char* CONFIG_FILE = "config.yaml";

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != text.npos;
}

testing::AssertionResult verdict(bool holds, const CommandResult& result) {
    return testing::AssertionResult(holds) << "exit code " << result.exitCode << '\n' << result.output();
}

} // namespace

std::filesystem::path generatorProgram() {
    return GENERATOR_PROGRAM;
}

GeneratorRun::GeneratorRun(std::string_view yaml, std::vector<std::string> arguments) {
    utils::writeFile(*this / CONFIG_FILE, yaml);
    arguments.insert(arguments.begin(), generatorProgram());
    m_result = runCommand(arguments, path());
}

testing::AssertionResult GeneratorRun::succeeded() const {
    return verdict(m_result.exitCode == 0 && !contains(m_result.err, "failed: "), m_result);
}

testing::AssertionResult GeneratorRun::failedWith(std::string_view text) const {
    const size_t error = m_result.err.find("error: ");
    // The sanitizers end a program with 1 as well.
    const bool crashed = contains(m_result.err, "Sanitizer") || contains(m_result.err, "runtime error");
    return verdict(m_result.exitCode == 1 && !crashed && m_result.err.find(text, error) != std::string::npos, m_result);
}

testing::AssertionResult GeneratorRun::passesGhdl(const std::filesystem::path& testbenchPath) const {
    const CommandResult ghdl = runCommand({"sh", "ghdl.sh"}, *this / testbenchPath);
    return verdict(ghdl.exitCode == 0 && !contains(ghdl.output(), "error)"), ghdl);
}

std::vector<std::string> GeneratorRun::writtenFiles() const {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path()))
        if (const auto file = entry.path().lexically_relative(path()); !entry.is_directory() && file != CONFIG_FILE)
            files.push_back(file);
    std::ranges::sort(files);
    return files;
}

} // namespace tsvl::test
