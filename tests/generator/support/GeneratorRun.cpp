/*
 * Runs the generator, as a process of its own or inside the test, and turns exit codes and printed
 * text into assertion results. A GeneratorRun writes the configuration, starts the program and
 * keeps its result; its methods then judge that result or look at the files left in its directory.
 * The free functions do the same for results obtained in other ways, and verdict() adds the exit
 * code and output to most of the messages.
 */
#include "generator/support/GeneratorRun.h"

#include "generator/GeneratorMain.h"
#include "tsvl/files/OutputFile.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <sstream>

namespace tsvl::test {

namespace {

// Must agree with the default argument of the constructor, which spells the name out.
constexpr const char* CONFIG_FILE = "config.yaml";

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != text.npos;
}

// The cast is needed because isalnum is undefined for negative values, which a plain char can
// have.
bool isWordCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Walks through the text once, jumping over comments and string literals. A literal or comment
// that is never closed ends at the end of the text.
std::string longestIdentifierOf(std::string_view vhdl) {
    std::string_view longest;
    for (size_t i = 0; i < vhdl.size();) {
        if (vhdl.substr(i, 2) == "--")
            i = std::min(vhdl.find('\n', i), vhdl.size());
        else if (vhdl[i] == '"')
            i = std::min(vhdl.find('"', i + 1), vhdl.size() - 1) + 1;
        else if (isWordCharacter(vhdl[i])) {
            size_t end = i;
            while (end < vhdl.size() && isWordCharacter(vhdl[end]))
                ++end;
            // A word that starts with a digit is a number and does not count, but it is still
            // skipped as a whole, so that its letters are not taken for an identifier. Of equally
            // long ones the first stays.
            if (std::isalpha(static_cast<unsigned char>(vhdl[i])) && end - i > longest.size())
                longest = vhdl.substr(i, end - i);
            i = end;
        } else
            ++i;
    }
    // Copied, since the view points into the caller's text.
    return std::string(longest);
}

// The output is attached whether the check holds or not, so a test that expects a failure can
// search the message for its cause.
testing::AssertionResult verdict(bool holds, const CommandResult& result) {
    return testing::AssertionResult(holds) << "exit code " << result.exitCode << '\n' << result.output();
}

} // namespace

std::filesystem::path generatorProgram() {
    return GENERATOR_PROGRAM;
}

// The program runs in the temporary directory, so relative output paths end up there. Nothing is
// judged here; that is left to succeeded() and failedWith().
GeneratorRun::GeneratorRun(std::string_view yaml, std::vector<std::string> arguments) {
    utils::writeFile(*this / CONFIG_FILE, yaml);
    arguments.insert(arguments.begin(), generatorProgram());
    m_result = runCommand(arguments, path());
}

testing::AssertionResult GeneratorRun::succeeded() const {
    // The qualification is needed, as the member hides the free function of the same name.
    return test::succeeded(m_result);
}

testing::AssertionResult GeneratorRun::failedWith(std::string_view text) const {
    return test::failedWith(m_result, {std::string(text)});
}

testing::AssertionResult GeneratorRun::passesGhdl(const std::filesystem::path& testbenchPath) const {
    const CommandResult ghdl = runCommand({"sh", "ghdl.sh"}, *this / testbenchPath);
    // Both conditions are needed: GHDL can report an assertion of severity error and still exit
    // with 0.
    return verdict(ghdl.exitCode == 0 && !contains(ghdl.output(), "error)"), ghdl);
}

std::vector<std::string> GeneratorRun::writtenFiles() const {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path()))
        if (const auto file = entry.path().lexically_relative(path()); !entry.is_directory() && file != CONFIG_FILE)
            files.push_back(file);
    // Directories are iterated in no defined order, and tests compare these lists element by
    // element.
    std::ranges::sort(files);
    return files;
}

testing::AssertionResult succeeded(const CommandResult& result) {
    return verdict(result.exitCode == 0 && !contains(result.err, "failed: "), result);
}

testing::AssertionResult failedWith(const CommandResult& result, const std::vector<std::string>& parts) {
    // The parts are searched from here on, so text printed before the error does not count.
    const size_t error = result.err.find("error: ");
    // The sanitizers end a program with 1 as well.
    const bool crashed = contains(result.err, "Sanitizer") || contains(result.err, "runtime error");
    // With no parts all_of holds, so the comparison with npos is what still demands an error.
    const bool named = error != std::string::npos && std::ranges::all_of(parts, [&](const std::string& part) {
                           return result.err.find(part, error) != std::string::npos;
                       });
    return verdict(result.exitCode == 1 && !crashed && named, result);
}

// A signal of 0 in the result means that the program exited by itself, and the message then gives
// its exit code.
testing::AssertionResult endedBy(const CommandResult& result, int signal) {
    return testing::AssertionResult(result.signal == signal)
           << "expected the end by " << strsignal(signal) << ", but "
           << (result.signal != 0 ? std::string("it ended by ") + strsignal(result.signal)
                                  : "it exited with code " + std::to_string(result.exitCode))
           << '\n'
           << result.output();
}

std::vector<std::string> warningsOf(const CommandResult& result) {
    std::vector<std::string> warnings;
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("Warning: "))
            warnings.push_back(line);
    return warnings;
}

// Looks at the directory itself and not below it. Without any .vhd file the result is empty.
std::string longestIdentifier(const std::filesystem::path& directory) {
    std::string longest;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        if (entry.path().extension() == ".vhd")
            if (std::string found = longestIdentifierOf(readFile(entry)); found.size() > longest.size())
                longest = std::move(found);
    return longest;
}

CommandResult runInProcess(const char* file,
                           const std::function<int(utils::YamlConfigTree&, utils::OutputSet&)>& generate) {
    const char* const arguments[] = {"vigil-gen", file};
    // GoogleTest allows one capture of a stream at a time, so calls must not be nested. The
    // capture ends after the main function has returned, and the standard output is left empty in
    // the result.
    testing::internal::CaptureStderr();
    const int exitCode = generatorMainImpl(2, arguments, generate);
    return {exitCode, "", testing::internal::GetCapturedStderr()};
}

} // namespace tsvl::test
