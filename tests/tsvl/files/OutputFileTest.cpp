/*
 * Checks plain writing through writeFile, and the helpers that judge a path before anything is
 * written to it: whether two paths are one file, whether a path can be written, and what it
 * resolves to.
 */
#include "tsvl/files/OutputFile.h"

#include "support/Errors.h"
#include "support/Files.h"

#include <array>
#include <sys/stat.h>
#include <unistd.h>

namespace tsvl::utils {
namespace {

TEST(OutputFile, CreatesDirectoriesAndNamesTheFileItCannotWrite) {
    const test::TempDir dir;
    writeFile(dir / "a/b/file", "content");
    EXPECT_EQ(test::readFile(dir / "a/b/file"), "content");

    EXPECT_ERROR(std::runtime_error, "file/below", writeFile(dir / "a/b/file/below", ""));
    // /dev/full can be opened, but each write to it fails, so the error shows only once the bytes
    // are really sent.
    EXPECT_ERROR(std::runtime_error, "cannot write '/dev/full' in full: No space left on device",
                 writeFile("/dev/full", "content"));
}

TEST(OutputFile, KnowsAFolderByAnyOfItsNames) {
    const test::TempDir dir;
    // On the first pass the folder does not exist, so its names can be compared by path alone; on
    // the second it does.
    for (const char* folder : {"new", "old"}) {
        if (std::string_view(folder) == "old")
            std::filesystem::create_directory(dir / folder);
        EXPECT_TRUE(isSameFile(dir / folder, dir / folder / "")) << folder;
        EXPECT_TRUE(isSameFile(dir / folder, dir / "missing/.." / folder / ".")) << folder;
        EXPECT_FALSE(isSameFile(dir / folder, dir / folder / "file")) << folder;
    }
}

TEST(OutputFile, TellsWhyAFolderCannotBeWrittenWithoutCreatingIt) {
    const test::TempDir dir;
    writeFile(dir / "file", "");
    EXPECT_NO_THROW(checkCanWriteInto(dir / "new/folders", "doc/path"));
    EXPECT_FALSE(std::filesystem::exists(dir / "new"));
    EXPECT_NO_THROW(checkCanWrite("/dev/stdout", "vhdl/instantiation_template_vhdl"));

    EXPECT_ERROR(FileError,
                 "doc/path '" + (dir / "file/doc").string() + "' cannot be written: '" + (dir / "file").string() +
                     "' is not a folder",
                 checkCanWriteInto(dir / "file/doc", "doc/path"));
    EXPECT_ERROR(FileError, "'" + (dir / "file").string() + "' is not a folder",
                 checkCanWrite(dir / "file/x.vhd", "vhdl/path"));
    EXPECT_ERROR(FileError, "cannot be written: it is a folder", checkCanWrite(dir.path(), "vhdl/path"));
    // The link leads to itself, so following it never ends at a folder. The lambda joins making
    // the link and the check into the one expression that must throw.
    EXPECT_ERROR(FileError, "Too many levels of symbolic links", [&] {
        std::filesystem::create_symlink("loop", dir / "loop");
        checkCanWriteInto(dir / "loop/doc", "doc/path");
    }());
}

TEST(OutputFile, FallsBackToTheAbsolutePathWhereNoneCanBeResolved) {
    // The link of a pipe leads to no path.
    std::array<int, 2> pipeEnds{};
    ASSERT_EQ(pipe(pipeEnds.data()), 0);
    const std::string end = "/proc/self/fd/" + std::to_string(pipeEnds[0]);
    EXPECT_EQ(weaklyCanonicalOrAbsolute(end), end);
    close(pipeEnds[0]);
    close(pipeEnds[1]);

    const test::TempDir dir;
    // Neither `a` nor `b` exists, so `a/..` must cancel out by name, while the part that exists is
    // resolved through its links.
    EXPECT_EQ(weaklyCanonicalOrAbsolute(dir / "a/../b"), canonical(dir.path()) / "b");
}

} // namespace
} // namespace tsvl::utils
