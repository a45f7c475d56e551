/*
 * Starts a program, waits for it and turns its wait status into an exit code and a signal. Output
 * is caught in files instead of pipes, so a program that writes much is not held up by a full
 * pipe.
 */
#include "support/Command.h"

#include "support/Files.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace tsvl::test {

int exitCodeOf(int status) {
    // An exit with 3 gives 3, an end by SIGKILL (9) gives 137. The status must be of a program
    // that has ended, not of a stopped one.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

CommandResult resultOf(int status, std::string out, std::string err) {
    return {exitCodeOf(status), std::move(out), std::move(err), WIFSIGNALED(status) ? WTERMSIG(status) : 0};
}

CommandResult runCommand(const std::vector<std::string>& arguments, const std::filesystem::path& workingDirectory,
                         ErrorStream errorStream) {
    const TempDir capture;
    const auto out = capture / "out";
    const auto err = capture / "err";

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT, 0600);
    // The actions run in order, so standard output is already the file here. The duplicate shares
    // its offset, which keeps both streams in the order written.
    if (errorStream == ErrorStream::WITH_OUTPUT)
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT, 0600);
    posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());

    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    // The pointers lead into `arguments`, which must hold at least the program's name.
    argv.push_back(nullptr);

    pid_t child = 0;
    const int error = posix_spawnp(&child, argv.front(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns its error instead of setting errno.
    if (error != 0)
        throw std::system_error(error, std::generic_category(), "cannot run " + arguments.front());

    int status = 0;
    if (waitpid(child, &status, 0) != child)
        throw std::system_error(errno, std::generic_category(), "lost " + arguments.front());
    return resultOf(status, readFile(out), errorStream == ErrorStream::WITH_OUTPUT ? "" : readFile(err));
}

void copyInto(const std::filesystem::path& from, const std::filesystem::path& to) {
    // The "/." copies what is in the folder, hidden files too, and not the folder itself.
    const CommandResult copy = runCommand({"cp", "-a", from.string() + "/.", to.string()});
    if (copy.exitCode != 0)
        throw std::runtime_error("cannot copy " + from.string() + ": " + copy.err);
}

} // namespace tsvl::test
