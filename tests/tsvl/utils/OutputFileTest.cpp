/*
 * Tests writing output files on a real file system in temporary folders. It covers the creation of
 * parent folders, inputs that are protected from being overwritten under other names, outputs
 * whose text waits until the run allows them to be opened, and messages that name the cause of a
 * failure. Protection and early outputs last as long as their objects, which is why the tests use
 * inner scopes.
 */
#include "tsvl/utils/OutputFile.h"

#include "support/Errors.h"
#include "support/Files.h"

#include <array>
#include <sys/stat.h>
#include <unistd.h>

namespace tsvl::utils {
namespace {

TEST(OutputFile, CreatesDirectoriesAndNamesTheFileItCannotWrite) {
    const test::TempDir dir;
    // The folders `a` and `b` do not exist yet and are created on the way.
    writeFile(dir / "a/b/file", "content");
    EXPECT_EQ(test::readFile(dir / "a/b/file"), "content");

    // `file` is a regular file, so no folder can be made in its place.
    EXPECT_ERROR(std::runtime_error, "file/below", writeFile(dir / "a/b/file/below", ""));
    // Opening this device succeeds and only writing fails, so errors after opening have to be
    // reported too.
    EXPECT_ERROR(std::runtime_error, "/dev/full", writeFile("/dev/full", "content"));
}

TEST(OutputFile, NeverReplacesAProtectedInputThroughAnyPath) {
    namespace fs = std::filesystem;
    const test::TempDir dir;
    writeFile(dir / "config.yaml", "a: 1");
    fs::create_symlink(dir / "config.yaml", dir / "link.yaml");
    fs::create_hard_link(dir / "config.yaml", dir / "hard.yaml");
    fs::create_directory(dir / "sub");
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);

    {
        // Protected through a symbolic link, yet the target, its hard link and detours with `..`
        // must be recognized as the same file.
        const ProtectedInput config(dir / "link.yaml", "the configuration file");
        // `missing` does not exist, so the last path is only recognized if `missing/..` is
        // cancelled out.
        for (const fs::path& output :
             {dir / "config.yaml", dir / "hard.yaml", dir / "sub/../config.yaml", dir / "missing/../config.yaml"}) {
            EXPECT_TRUE(config.isWrittenBy(output)) << output;
            EXPECT_ERROR(std::runtime_error, "is the configuration file", checkIsNotProtected(output, "vhdl/path"));
            EXPECT_ERROR(FileError, "it is the configuration file", OutputFile{output});
        }
        for (const fs::path& output : {dir / "other.yaml", dir / "sub", dir / "missing/config.yaml"})
            EXPECT_FALSE(config.isWrittenBy(output)) << output;

        // Writing into a pipe destroys nothing.
        const ProtectedInput pipe(dir / "pipe", "the configuration file");
        EXPECT_FALSE(pipe.isWrittenBy(dir / "pipe"));
    }
    // The protection has ended with the scope above, so the same path is allowed again.
    EXPECT_NO_THROW(checkIsNotProtected(dir / "config.yaml", "vhdl/path"));
    // The refused attempts must not have emptied the file.
    EXPECT_EQ(test::readFile(dir / "config.yaml"), "a: 1");
}

TEST(OutputFile, KnowsAFolderByAnyOfItsNames) {
    const test::TempDir dir;
    // The comparison has to work for a folder that does not exist yet as well as for one that
    // does, so only "old" is created.
    for (const char* folder : {"new", "old"}) {
        if (std::string_view(folder) == "old")
            std::filesystem::create_directory(dir / folder);
        // Appending an empty path adds a trailing separator.
        EXPECT_TRUE(isSameFile(dir / folder, dir / folder / "")) << folder;
        EXPECT_TRUE(isSameFile(dir / folder, dir / "missing/.." / folder / ".")) << folder;
        EXPECT_FALSE(isSameFile(dir / folder, dir / folder / "file")) << folder;
    }
}

TEST(OutputFile, WritesAnEarlyOutputOnlyOnceTheRunLetsItOrEnds) {
    const test::TempDir dir;
    writeFile(dir / "kept", "earlier");
    writeFile(dir / "late", "earlier");
    {
        EarlyOutput abandoned(dir / "kept", "--trace", {});
        EarlyOutput opened(dir / "opened", "--trace", {});
        const EarlyOutput late(dir / "late", "--trace", {});
        EXPECT_EQ(EarlyOutput::all().size(), 3);
        abandoned.stream() << "trace";
        opened.stream() << "before ";
        // The text is held back until openAll(), so by now no file has been created or emptied.
        EXPECT_FALSE(std::filesystem::exists(dir / "opened"));
        EXPECT_EQ(test::readFile(dir / "late"), "earlier");

        // Has to come before openAll(), which would otherwise open the file and lose its earlier
        // content.
        abandoned.abandon();
        EarlyOutput::openAll();
        opened.stream() << "after" << std::flush;
        EXPECT_EQ(test::readFile(dir / "opened"), "before after");
    }
    EXPECT_EQ(test::readFile(dir / "kept"), "earlier");
    // openAll() opened it and nothing was written, so its former content is gone.
    EXPECT_EQ(test::readFile(dir / "late"), "");
    EXPECT_TRUE(EarlyOutput::all().empty());

    bool failed = false;
    {
        // The folder does not exist, so the file cannot be written when the object ends, and this
        // is reported through the callback.
        const EarlyOutput unwritable(dir / "missing/trace", "--trace", [&] { failed = true; });
    }
    EXPECT_TRUE(failed);

    // A run that ends before it lets its early outputs be written makes new files only.
    bool leftAlone = false;
    {
        // openAll() is not called in this scope. The last callback is expected for the file that
        // exists already and not for the new one.
        EarlyOutput existing(dir / "kept", "--trace", {}, [&] { leftAlone = true; });
        EarlyOutput fresh(dir / "fresh", "--trace", {}, [] { ADD_FAILURE() << "a new file is left alone"; });
        existing.stream() << "trace";
        fresh.stream() << "trace";
    }
    EXPECT_TRUE(leftAlone);
    EXPECT_EQ(test::readFile(dir / "kept"), "earlier");
    EXPECT_EQ(test::readFile(dir / "fresh"), "trace");
}

TEST(OutputFile, TellsWhyAFolderCannotBeWrittenWithoutCreatingIt) {
    const test::TempDir dir;
    writeFile(dir / "file", "");
    EXPECT_NO_THROW(checkCanWriteInto(dir / "new/folders", "doc/path"));
    EXPECT_FALSE(std::filesystem::exists(dir / "new"));
    EXPECT_NO_THROW(checkCanWrite("/dev/stdout", "vhdl/instantiation_template_vhdl"));

    // The message names the part of the path that is in the way, here the file where a folder is
    // needed.
    EXPECT_ERROR(FileError,
                 "doc/path '" + (dir / "file/doc").string() + "' cannot be written: '" + (dir / "file").string() +
                     "' is not a folder",
                 checkCanWriteInto(dir / "file/doc", "doc/path"));
    EXPECT_ERROR(FileError, "'" + (dir / "file").string() + "' is not a folder",
                 checkCanWrite(dir / "file/x.vhd", "vhdl/path"));
    EXPECT_ERROR(FileError, "cannot be written: it is a folder", checkCanWrite(dir.path(), "vhdl/path"));
    EXPECT_ERROR(FileError, "Too many levels of symbolic links", [&] {
        // The link points to itself, so resolving it ends in an error of the system and not in a
        // missing file.
        std::filesystem::create_symlink("loop", dir / "loop");
        checkCanWriteInto(dir / "loop/doc", "doc/path");
    }());
}

TEST(OutputFile, FallsBackToTheAbsolutePathWhereNoneCanBeResolved) {
    // The link of a pipe leads to no path.
    std::array<int, 2> pipeEnds{};
    ASSERT_EQ(pipe(pipeEnds.data()), 0);
    // On Linux this entry is a link to a name that is no path, so resolving it fails and the path
    // has to come back as it was given.
    const std::string end = "/proc/self/fd/" + std::to_string(pipeEnds[0]);
    EXPECT_EQ(weaklyCanonicalOrAbsolute(end), end);
    close(pipeEnds[0]);
    close(pipeEnds[1]);

    const test::TempDir dir;
    // `a` does not exist, so `a/..` is cancelled out. The expected folder is made canonical
    // because the temporary folder may itself lie behind a link.
    EXPECT_EQ(weaklyCanonicalOrAbsolute(dir / "a/../b"), canonical(dir.path()) / "b");
}

} // namespace
} // namespace tsvl::utils
