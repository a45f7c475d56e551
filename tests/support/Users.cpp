/*
 * Forks a child that takes on another user's ids, does the act there and sends its text back
 * through a pipe. The test process keeps its own ids.
 */
#include "support/Users.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tsvl::test {

std::string asUser(const std::pair<uid_t, gid_t>& who, const std::function<std::string()>& act) {
    int ends[2] = {};
    if (pipe(ends) != 0)
        return std::string("no pipe: ") + strerror(errno);
    const pid_t child = fork();
    if (child < 0) {
        // The closes below may change errno.
        const int error = errno;
        ::close(ends[0]);
        ::close(ends[1]);
        return std::string("no process: ") + strerror(error);
    }
    if (child == 0) {
        ::close(ends[0]);
        std::string told;
        // The uid goes last: once it is given up, the process may no longer change its groups or
        // gid.
        if (setgroups(0, nullptr) != 0 || setgid(who.second) != 0 || setuid(who.first) != 0)
            told = "cannot act as the user of uid " + std::to_string(who.first) + ": " + strerror(errno);
        else
            try {
                told = act();
            } catch (const std::exception& error) {
                told = std::string("thrown: ") + error.what();
            }
        (void)!write(ends[1], told.data(), told.size());
        // Skips the exit handlers and stdio buffers copied from the parent, which would otherwise
        // run or be written twice.
        _exit(0);
    }
    ::close(ends[1]);
    std::string told;
    char buffer[4096];
    // Reads to the end before waiting: a child with more text than the pipe holds would block, and
    // waitpid with it.
    for (ssize_t count = 0; (count = read(ends[0], buffer, sizeof buffer)) > 0;)
        told.append(buffer, size_t(count));
    ::close(ends[0]);
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return told + " (not waited for)";
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return told + (WIFSIGNALED(status) ? " (ended by " + std::string(strsignal(WTERMSIG(status))) + ")"
                                           : " (exited " + std::to_string(WEXITSTATUS(status)) + ")");
    return told;
}

std::string errnoUnless(bool done) {
    return done ? "" : strerror(errno);
}

} // namespace tsvl::test
