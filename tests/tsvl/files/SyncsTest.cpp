#include "tsvl/files/Syncs.h"

#include "support/Files.h"

#include <gmock/gmock.h>

#include <cerrno>
#include <sys/stat.h>

namespace tsvl::utils {
namespace {

namespace fs = std::filesystem;

TEST(NameOrder, MakesNoChangeOnAnotherFileSystemWhileTheLastOneCannotBeMadeToLast) {
    // From one file system to another the folder of the last change is synced before the next change: here it went
    // meanwhile, as a folder whose disk fails cannot be synced either.
    const test::TempDir first;
    struct stat one {};
    struct stat other {};
    ASSERT_EQ(stat(first.path().c_str(), &one), 0);
    if (stat("/dev/shm", &other) != 0 || !S_ISDIR(other.st_mode) || one.st_dev == other.st_dev)
        GTEST_SKIP() << "no /dev/shm on another file system than the folder for temporary files";
    const test::TempDir second("/dev/shm");
    const fs::path gone = first / "gone";
    fs::create_directory(gone);
    NameOrder order;
    ASSERT_EQ(order.before(gone), std::nullopt);
    fs::remove(gone);
    const std::optional<NameOrder::Failure> failure = order.before(second.path());
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->folder, gone);
    EXPECT_EQ(failure->error, ENOENT);
}

} // namespace
} // namespace tsvl::utils
