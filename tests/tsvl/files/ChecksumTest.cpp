/*
 * Checks that a checksum notices an added zero byte and a flipped bit at each position, and that a
 * file read through its descriptor gives the same sum as its bytes in memory.
 */
#include "tsvl/files/Checksum.h"

#include "support/Files.h"
#include "tsvl/files/OutputFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>

namespace tsvl::utils {
namespace {

TEST(Checksum, TellsEveryChangeOfAFilesBytes) {
    const std::string bytes = "0123456789abcdefghij";
    EXPECT_NE(checksumOf(""), 0u);
    EXPECT_NE(checksumOf(bytes), checksumOf(bytes + '\0'));
    for (size_t at = 0; at < bytes.size(); ++at) {
        std::string changed = bytes;
        changed[at] = char(changed[at] ^ 0x01);
        EXPECT_NE(checksumOf(changed), checksumOf(bytes)) << at;
    }
    // Read back in pieces, from a file of more than one buffer.
    const test::TempDir work;
    std::string large(3 << 20, 'x');
    // The odd byte lies 2 MiB in, so it counts only if later pieces are read.
    large[2 << 20] = 'y';
    writeFile(work / "large", large);
    const test::Opened file(work / "large", O_RDONLY);
    EXPECT_EQ(checksumOfFile(file.fd(), large.size()), checksumOf(large));
}

} // namespace
} // namespace tsvl::utils
