#include "generator/support/GeneratorRun.h"
#include "tsvl/utils/OutputFile.h"

#include <gmock/gmock.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tsvl::test {
namespace {

using namespace testing;

/// Fuzzing that would run for minutes, with what GHDL needs to replay it.
constexpr std::string_view LONG_RUN =
    "synthesis_tool: ghdl\nfuzzing_test: {num_batches: 1000000}\nwaveforms: {disable: true}\ndoc: {disable: true}\n";
constexpr const char* VECTORS = "vhdl/TB_DavuRaviraVevo_fuzzing.testvectors";

/// Starts the program on the configuration in `work` and sends it `signal` once the fuzzing has written some of its
/// vectors. Returns the program's exit code, 128 plus the signal's number if one ended it.
int interrupt(const TempDir& work, int signal) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        posix_spawn_file_actions_addopen(&actions, stream, "/dev/null", O_RDWR, 0);
    posix_spawn_file_actions_addchdir_np(&actions, work.path().c_str());

    const std::string program = generatorProgram();
    std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>("config.yaml"), nullptr};
    pid_t child = 0;
    const int error = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        throw std::system_error(error, std::generic_category(), "cannot run " + program);

    // Well into the fuzzing, but soon enough that a replay of what was written takes GHDL a moment only.
    constexpr uintmax_t GROWN = 256 * 1024;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    int status = 0;
    std::error_code sizeError;
    while (waitpid(child, &status, WNOHANG) == 0) {
        const uintmax_t size = file_size(work / VECTORS, sizeError);
        if ((!sizeError && size >= GROWN) || std::chrono::steady_clock::now() > deadline) {
            kill(child, signal);
            waitpid(child, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

/// The generated GHDL script for one testbench alone: the design, then that testbench's analysis, elaboration and run.
CommandResult runTestbench(const std::filesystem::path& vhdl, std::string_view testbench, std::string_view other) {
    std::istringstream script(readFile(vhdl / "ghdl.sh"));
    std::ofstream alone(vhdl / ("only_" + std::string(testbench) + ".sh"));
    for (std::string line; std::getline(script, line);)
        if (line.find(other) == std::string::npos)
            alone << line << '\n';
    alone.close();
    return runCommand({"sh", "only_" + std::string(testbench) + ".sh"}, vhdl);
}

bool passes(const CommandResult& ghdl) {
    return ghdl.exitCode == 0 && ghdl.output().find("error)") == std::string::npos;
}

TEST(InterruptedRun, LeavesNoTestbenchThatPasses) {
    // As a control, the same scripts pass on a whole run.
    const GeneratorRun whole("synthesis_tool: ghdl\nfuzzing_test: {num_batches: 1, num_cycles_per_batch: 64}\n");
    ASSERT_TRUE(whole.succeeded());
    EXPECT_TRUE(passes(runTestbench(whole / "vhdl", "fuzzing", "_demonstration")));
    EXPECT_TRUE(passes(runTestbench(whole / "vhdl", "demonstration", "_fuzzing")));

    for (const int signal : {SIGINT, SIGKILL}) {
        const TempDir work;
        utils::writeFile(work / "config.yaml", LONG_RUN);
        ASSERT_EQ(interrupt(work, signal), 128 + signal) << "the run ended before it was interrupted";
        EXPECT_FALSE(passes(runTestbench(work / "vhdl", "fuzzing", "_demonstration"))) << strsignal(signal);
        EXPECT_FALSE(passes(runTestbench(work / "vhdl", "demonstration", "_fuzzing"))) << strsignal(signal);
    }
}

TEST(InterruptedRun, LeavesNoTestbenchThatPassesWhenAnErrorEndsIt) {
    // The error comes once the fuzzing is over, when its waveforms cannot be written in full, but before the
    // testbenches are complete. What was recorded of the run reaches the files whole.
    const TempDir work;
    utils::writeFile(work / "config.yaml",
                     "synthesis_tool: ghdl\nfuzzing_test: {num_batches: 4}\ndoc: {disable: true}");
    create_directories(work / "waveforms");
    create_symlink("/dev/full", work / "waveforms/PacketIFCoreFuzzing.vcd");
    const CommandResult run = runCommand({generatorProgram(), "config.yaml"}, work.path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.err, AllOf(HasSubstr("error: "), HasSubstr("PacketIFCoreFuzzing.vcd")));
    EXPECT_FALSE(passes(runTestbench(work / "vhdl", "fuzzing", "_demonstration")));
    EXPECT_FALSE(passes(runTestbench(work / "vhdl", "demonstration", "_fuzzing")));
}

} // namespace
} // namespace tsvl::test
