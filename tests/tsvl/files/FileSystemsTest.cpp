#include "tsvl/files/FileSystems.h"

#include <gmock/gmock.h>

namespace tsvl::utils {
namespace {

TEST(DiskIdentity, NamesItselfWhereItsFileSystemDrawsItFromItsUUID) {
    constexpr uint64_t EXT = 0xef53;
    constexpr uint64_t XFS = 0x58465342;
    constexpr uint64_t TMPFS = 0x01021994;
    constexpr uint64_t FAT = 0x4d44;
    EXPECT_TRUE(namesItself({EXT, 1}));
    EXPECT_TRUE(namesItself({XFS, UINT64_MAX}));
    // One that is not known, and those of a device's number or of nothing that lasts.
    EXPECT_FALSE(namesItself({EXT, 0}));
    EXPECT_FALSE(namesItself({FAT, 1}));
    EXPECT_FALSE(namesItself({TMPFS, 1}));
}

} // namespace
} // namespace tsvl::utils
