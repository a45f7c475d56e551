#include "tsvl/files/FileLock.h"

#include "support/Files.h"
#include "tsvl/files/FileError.h"
#include "tsvl/files/FolderLock.h"
#include "tsvl/files/OutputFile.h"

#include <gmock/gmock.h>

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace tsvl::utils {
namespace {

namespace fs = std::filesystem;

/// Whether a request for a lock of `file` waits in the kernel, as /proc/locks tells it:
/// "7: -> OFDLCK ADVISORY WRITE -1 08:01:1234 0 EOF".
bool someoneWaitsFor(const fs::path& file) {
    struct stat status {};
    if (stat(file.c_str(), &status) != 0)
        return false;
    char identity[64];
    snprintf(identity, sizeof identity, " %02x:%02x:%llu ", major(status.st_dev), minor(status.st_dev),
             static_cast<unsigned long long>(status.st_ino));
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);)
        if (line.find(" -> ") != std::string::npos && line.find(identity) != std::string::npos)
            return true;
    return false;
}

TEST(LockFile, BelongsToTheOpeningOfTheFileNotToTheProcess) {
    const test::TempDir dir;
    writeFile(dir / "lock", "");
    struct Case {
        bool firstExclusive;
        bool secondExclusive;
        /// The second asks through a copy of the first's descriptor, not through an opening of its own.
        bool sameOpening;
        LockState expected;
    };
    const Case cases[] = {
        {true, true, false, LockState::BUSY},  {true, false, false, LockState::BUSY},
        {false, true, false, LockState::BUSY}, {false, false, false, LockState::HELD},
        {true, true, true, LockState::HELD},
    };
    for (const auto& [firstExclusive, secondExclusive, sameOpening, expected] : cases) {
        const test::Opened first(dir / "lock", O_RDWR);
        ASSERT_EQ(lockFile(first.fd(), firstExclusive, /*wait=*/false), LockState::HELD);
        const test::Opened second = sameOpening ? test::Opened(dup(first.fd())) : test::Opened(dir / "lock", O_RDWR);
        EXPECT_EQ(lockFile(second.fd(), secondExclusive, /*wait=*/false), expected)
            << firstExclusive << secondExclusive << sameOpening;
    }
    // Each lock above went with the last descriptor of its opening.
    const test::Opened again(dir / "lock", O_RDWR);
    EXPECT_EQ(lockFile(again.fd(), /*exclusive=*/true, /*wait=*/false), LockState::HELD);

    // As NFS demands everywhere: an exclusive lock only through a descriptor open for writing.
    const test::Opened reading(dir / "lock", O_RDONLY);
    EXPECT_THROW((void)lockFile(reading.fd(), /*exclusive=*/true, /*wait=*/false), std::system_error);
}

TEST(FolderLock, LetsAWaiterTakeTheLockOfANewFileWhenItsHolderRemovesTheOld) {
    const test::TempDir dir;
    const fs::path name = dir / ".vigil-gen.lock";
    std::optional<FolderLock> holder(std::in_place, dir.path(), ".vigil-gen.lock", FolderLock::Events{});
    ASSERT_TRUE(holder->held());
    // One that does not wait gives up at once.
    EXPECT_FALSE(FolderLock(dir.path(), ".vigil-gen.lock", {}, /*wait=*/false).held());

    std::atomic<int> waits = 0;
    std::atomic<bool> taken = false;
    std::thread waiter([&] {
        const FolderLock lock(dir.path(), ".vigil-gen.lock",
                              {.onWait = [&](const fs::path&) { ++waits; }, .onNoLocks = {}});
        taken = lock.held();
        // Whoever comes now finds the lock held under the name.
        const test::Opened other(name, O_RDWR | O_CREAT);
        EXPECT_EQ(lockFile(other.fd(), /*exclusive=*/true, /*wait=*/false), LockState::BUSY);
    });
    // Until the kernel holds its request, however long the thread takes to get there: had it taken the lock instead, it
    // would not wait.
    while (!taken && (waits == 0 || !someoneWaitsFor(name)))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(taken);
    // The holder removes its file while it still holds it: the waiter then holds a file that no name leads to.
    holder.reset();
    waiter.join();
    EXPECT_TRUE(taken);
    EXPECT_EQ(waits, 1);
    EXPECT_FALSE(fs::exists(name));
}

TEST(FolderLock, ThatCannotBeTakenNamesItsFileAndWhy) {
    const std::pair<const char*, std::function<void(const fs::path&)>> cases[] = {
        {"a folder", [](const fs::path& at) { fs::create_directory(at); }},
        {"a link", [](const fs::path& at) { fs::create_symlink("elsewhere", at); }},
    };
    for (const auto& [name, make] : cases) {
        const test::TempDir dir;
        make(dir / ".vigil-gen.lock");
        try {
            const FolderLock lock(dir.path(), ".vigil-gen.lock", {});
            ADD_FAILURE() << "taken in the place of " << name;
        } catch (const FileError& error) {
            EXPECT_THAT(error.what(), testing::StartsWith("cannot lock the folder '" + dir.path().string() + "': '" +
                                                          (dir / ".vigil-gen.lock").string() + "': "))
                << name;
        }
    }
}

TEST(FolderLock, MakesItsFileLockableByWhoeverMayWriteTheFolderWhateverTheMaskOfTheRun) {
    // The file stays when SIGKILL ends the run, and a colleague's run must then be able to open it for writing.
    for (const mode_t mask : {mode_t(022), mode_t(077), mode_t(0777)}) {
        const test::TempDir dir;
        const mode_t previous = umask(mask);
        const FolderLock lock(dir.path(), ".vigil-gen.lock", {});
        umask(previous);
        ASSERT_TRUE(lock.held());
        struct stat status {};
        ASSERT_EQ(lstat((dir / ".vigil-gen.lock").c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0666u) << std::oct << mask;
    }
}

} // namespace
} // namespace tsvl::utils
