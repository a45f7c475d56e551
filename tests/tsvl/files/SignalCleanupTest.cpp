/*
 * Checks what takes a run's temporaries away when a signal ends it: RemovalList keeps the paths,
 * CleanupOnSignals removes them as the signal arrives, and SignalsHeld puts signals off for a
 * while. Where a signal has to end a process, a forked child raises it, and the parent judges by
 * the wait status and by the files that are left. Exit codes 2 and 3 of a child tell which step
 * went wrong.
 */
#include "tsvl/files/SignalCleanup.h"

#include "support/Files.h"
#include "tsvl/files/OutputFile.h"

#include <gmock/gmock.h>

#include <csignal>
#include <optional>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace tsvl::utils {
namespace {

namespace fs = std::filesystem;

TEST(RemovalList, RemovesItsFilesThenItsFoldersTheNewestFirst) {
    const test::TempDir dir;
    fs::create_directories(dir / "made/deeper");
    fs::create_directories(dir / "shared");
    writeFile(dir / "made/deeper/a", "");
    writeFile(dir / "made/b", "");
    writeFile(dir / "shared/c", "");
    writeFile(dir / "shared/kept", "");
    writeFile(dir / "forgotten", "");

    RemovalList removals;
    // In the order a run makes them: each folder before what goes into it.
    removals.addFolder((dir / "made").string());
    // Only an empty folder can be removed, so `deeper` has to go before `made`, the reverse of the
    // order in which they were added.
    removals.addFolder((dir / "made/deeper").string());
    removals.addFile((dir / "made/deeper/a").string());
    removals.addFile((dir / "made/b").string());
    // A folder that still holds another's file stays.
    removals.addFolder((dir / "shared").string());
    removals.addFile((dir / "shared/c").string());
    removals.addFile((dir / "forgotten").string());
    // Only takes the path off the list; the file itself stays, as the expectation below shows.
    removals.removeFile((dir / "forgotten").string());
    removals.removeAll();
    EXPECT_THAT(test::fingerprint(dir.path()),
                testing::ElementsAre(testing::Key("forgotten"), testing::Key("shared"), testing::Key("shared/kept")));
}

TEST(CleanupOnSignals, LeavesASignalIgnoredAtTheStartIgnored) {
    // Each pair: a signal ignored at the start, as under nohup, and one that then ends the process.
    const std::pair<int, int> cases[] = {{SIGHUP, SIGTERM}, {SIGUSR1, SIGUSR2}, {SIGPIPE, SIGALRM}};
    for (const auto& [ignored, ending] : cases) {
        const test::TempDir dir;
        writeFile(dir / "temporary", "");
        const pid_t child = fork();
        if (child == 0) {
            // Both are set before CleanupOnSignals is made, which has to respect what it finds
            // then. The default for `ending` is set explicitly, since a child inherits ignored
            // signals.
            signal(ignored, SIG_IGN);
            signal(ending, SIG_DFL);
            RemovalList removals;
            removals.addFile((dir / "temporary").string());
            const CleanupOnSignals cleanup(removals);
            // raise returns after the signal has been dealt with, so the file can be looked for at
            // once.
            raise(ignored);
            if (!fs::exists(dir / "temporary"))
                _exit(2);
            // The file has to go and the process must still die of the signal; exit code 3 is
            // reached only if it survives.
            raise(ending);
            _exit(3);
        }
        ASSERT_GT(child, 0);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == ending)
            << strsignal(ignored) << ": "
            << (WIFEXITED(status) ? "exit code " + std::to_string(WEXITSTATUS(status)) : strsignal(WTERMSIG(status)));
        EXPECT_FALSE(fs::exists(dir / "temporary")) << strsignal(ignored);
    }
}

TEST(CleanupOnSignals, RefusesASecondWhileOneLivesAndKeepsTheFirstAtWork) {
    const test::TempDir dir;
    writeFile(dir / "temporary", "");
    const pid_t child = fork();
    if (child == 0) {
        signal(SIGTERM, SIG_DFL);
        RemovalList removals;
        removals.addFile((dir / "temporary").string());
        const CleanupOnSignals cleanup(removals);
        try {
            // An empty list: had the second taken over before it was refused, SIGTERM would leave
            // the first one's file in place.
            const RemovalList other;
            const CleanupOnSignals second(other);
            _exit(2);
        } catch (const std::logic_error&) {
        }
        raise(SIGTERM);
        _exit(3);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM)
        << (WIFEXITED(status) ? "exit code " + std::to_string(WEXITSTATUS(status)) : strsignal(WTERMSIG(status)));
    EXPECT_FALSE(fs::exists(dir / "temporary"));

    // Once the first has ended, another may begin.
    const RemovalList first;
    const RemovalList later;
    { const CleanupOnSignals cleanup(first); }
    EXPECT_NO_THROW(CleanupOnSignals{later});
}

/// Whether `signal` is held back now.
bool isHeld(int signal) {
    sigset_t mask;
    // With no new set given, the first argument has no effect and the call only reports the mask.
    sigprocmask(SIG_BLOCK, nullptr, &mask);
    return sigismember(&mask, signal) == 1;
}

TEST(SignalsHeld, HoldsFromTheFirstToTheLastOfThoseThatLiveAndThenGivesBackTheMaskBefore) {
    sigset_t own;
    sigemptyset(&own);
    // Blocked by the test itself, so that giving back the earlier mask can be told from merely
    // clearing it.
    sigaddset(&own, SIGUSR2);
    sigprocmask(SIG_BLOCK, &own, nullptr);
    ASSERT_FALSE(isHeld(SIGTERM));
    {
        const SignalsHeld outer;
        EXPECT_TRUE(isHeld(SIGTERM));
        {
            // An optional lets the inner one end before its scope does. The number alive goes 1,
            // 2, 1, 2, 1, 0, and SIGTERM may be let through only at 0.
            std::optional<SignalsHeld> inner(std::in_place);
            EXPECT_TRUE(isHeld(SIGTERM));
            inner.reset();
            EXPECT_TRUE(isHeld(SIGTERM));
            inner.emplace();
        }
        EXPECT_TRUE(isHeld(SIGTERM));
        EXPECT_TRUE(isHeld(SIGUSR2));
    }
    EXPECT_FALSE(isHeld(SIGTERM));
    EXPECT_TRUE(isHeld(SIGUSR2));
    // The mask outlasts the test, so a later one would otherwise start with SIGUSR2 blocked.
    sigprocmask(SIG_UNBLOCK, &own, nullptr);
}

} // namespace
} // namespace tsvl::utils
