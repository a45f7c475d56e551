#include "tsvl/utils/OutputFile.h"

#include "support/Errors.h"
#include "support/Files.h"

namespace tsvl::utils {
namespace {

TEST(OutputFile, CreatesDirectoriesAndNamesTheFileItCannotWrite) {
    const test::TempDir dir;
    writeFile(dir / "a/b/file", "content");
    EXPECT_EQ(test::readFile(dir / "a/b/file"), "content");

    EXPECT_ERROR(std::runtime_error, "file/below", writeFile(dir / "a/b/file/below", ""));
    EXPECT_ERROR(std::runtime_error, "/dev/full", writeFile("/dev/full", "content"));
}

} // namespace
} // namespace tsvl::utils
