/*
 * Checks how a record file is read and how the run that a record names is told alive or gone. The
 * first test puts one unfit thing after another at the record's path and expects readRecordFile to
 * throw with the exact complaint. The second forks a child with a misleading name, reads its start
 * through startOfProcess, and asks whyMayLive about identities built from it.
 */
#include "tsvl/files/FoundRecords.h"

#include "support/Files.h"
#include "tsvl/files/OutputFile.h"

#include <gmock/gmock.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace tsvl::utils {
namespace {

namespace fs = std::filesystem;

const std::string RECORD = ".vigil-gen.journal";

/// The bytes of a whole record.
std::string aRecord() {
    CommitRecord record;
    record.run = currentRun();
    record.folders = {"."};
    record.mark = ".commit.vigil-gen-00000000000000aa-9.tmp";
    return record.encode();
}

TEST(RecordFile, IsReadOnlyAsARegularFileOfBoundedSize) {
    // Each is refused before a byte of it is read, and none makes the reader wait.
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        std::string complaint;
    };
    const Case cases[] = {
        {"a pipe", [](const fs::path& at) { ASSERT_EQ(mkfifo(at.c_str(), 0644), 0); },
         "it is not a regular file, which every record is"},
        {"a folder", [](const fs::path& at) { fs::create_directory(at); },
         "it is not a regular file, which every record is"},
        {"a link", [](const fs::path& at) { fs::create_symlink(at.parent_path() / "elsewhere", at); },
         "it is a link, which no run makes"},
        {"sparse, of 4 GB",
         [](const fs::path& at) {
             // truncate extends the one byte with a hole, so the file takes hardly any disk space.
             // The cast comes before the shift because 4 << 30 is 4294967296, which a 32-bit int
             // cannot hold.
             writeFile(at, "x");
             ASSERT_EQ(truncate(at.c_str(), off_t(4) << 30), 0);
         },
         "it holds 4294967296 bytes, more than the 16777216 that a record may"},
    };
    for (const Case& test : cases) {
        const test::TempDir work;
        // The link's target holds a whole record, so the link can be refused only for being a link
        // and not for what it leads to.
        writeFile(work / "elsewhere", aRecord());
        test.make(work / RECORD);
        try {
            (void)readRecordFile(work / RECORD);
            ADD_FAILURE() << test.name << " was read";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), test.complaint) << test.name;
        }
    }
    // At the bound, and one byte above it.
    const test::TempDir work;
    writeFile(work / RECORD, "");
    // An empty file extended to exactly LONGEST_RECORD must still be read in full: the bound is
    // inclusive, and only the next byte makes it throw.
    ASSERT_EQ(truncate((work / RECORD).c_str(), off_t(LONGEST_RECORD)), 0);
    EXPECT_EQ(readRecordFile(work / RECORD).bytes.size(), LONGEST_RECORD);
    ASSERT_EQ(truncate((work / RECORD).c_str(), off_t(LONGEST_RECORD) + 1), 0);
    EXPECT_THROW((void)readRecordFile(work / RECORD), std::runtime_error);
}

/// A child process named `name`, which waits until it is ended.
class NamedChild {
public:
    explicit NamedChild(const char* name) {
        // The child writes its byte only after it has set its name, so the constructor's read
        // returns once the name is in force.
        int ready[2];
        EXPECT_EQ(pipe(ready), 0);
        m_process = fork();
        if (m_process < 0) {
            ::close(ready[0]);
            ::close(ready[1]);
            ADD_FAILURE() << "cannot fork: " << std::strerror(errno);
            return;
        }
        if (m_process == 0) {
            (void)prctl(PR_SET_NAME, name);
            (void)!write(ready[1], "x", 1);
            for (;;)
                pause();
        }
        char byte = 0;
        EXPECT_EQ(read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        ::close(ready[1]);
    }
    ~NamedChild() { end(); }
    // A copy would kill and reap the same process number a second time, when it may already belong
    // to another process.
    NamedChild(const NamedChild&) = delete;
    NamedChild& operator=(const NamedChild&) = delete;

    [[nodiscard]] pid_t process() const { return m_process; }
    void end() {
        // A failed fork leaves -1 here, and kill(-1, SIGKILL) would reach every process that the
        // user may signal. After an earlier end() it is 0, which would reach the test's own
        // process group.
        if (m_process <= 0)
            return;
        kill(m_process, SIGKILL);
        // Until it is reaped, an ended child keeps its process number as a zombie.
        waitpid(m_process, nullptr, 0);
        m_process = 0;
    }

private:
    pid_t m_process = 0;
};

/// Clock ticks since the boot, as the kernel counts a process's start.
double ticksSinceBoot() {
    struct timespec now {};
    EXPECT_EQ(clock_gettime(CLOCK_BOOTTIME, &now), 0);
    return (double(now.tv_sec) + double(now.tv_nsec) * 1e-9) * double(sysconf(_SC_CLK_TCK));
}

TEST(RunIdentity, TellsALiveRunFromOneWhoseProcessNumberWasTakenAgain) {
    // Its name holds what the fields after it are parted by.
    const double before = ticksSinceBoot();
    NamedChild child(") 1 (2) 3 4 5 ");
    const double after = ticksSinceBoot();
    const std::optional<uint64_t> started = startOfProcess(uint64_t(child.process()));
    ASSERT_TRUE(started);
    // The start is counted in whole ticks: one at 1250.7 may read as 1250, below a `before` of
    // 1250.4, so one tick of slack is given on both sides.
    EXPECT_GE(double(*started) + 1, before);
    EXPECT_LE(double(*started), after + 1);
    const std::optional<uint64_t> self = startOfProcess(uint64_t(getpid()));
    ASSERT_TRUE(self);
    EXPECT_EQ(currentRun().started, *self);
    EXPECT_LE(*self, *started);

    // A record of the child is that of a run under way only while the same process lives.
    struct Case {
        const char* name;
        uint64_t started;
        bool endedFirst;
        bool live;
    };
    const Case cases[] = {
        {"the child", *started, false, true},
        {"a process that started before it under its number", *started - 1, false, false},
        {"the child once it ended", *started, true, false},
    };
    for (const Case& test : cases) {
        RunIdentity run = currentRun();
        // Taken before the child may end, since end() sets its number to 0.
        run.process = uint64_t(child.process());
        run.started = test.started;
        if (test.endedFirst)
            child.end();
        const std::optional<std::string> why = whyMayLive(run);
        if (test.live)
            EXPECT_EQ(why, "the run of process " + std::to_string(child.process()) + ", which is still under way")
                << test.name;
        else
            EXPECT_EQ(why, std::nullopt) << test.name;
    }
}

} // namespace
} // namespace tsvl::utils
