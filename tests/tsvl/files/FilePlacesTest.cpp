/*
 * Checks how paths are resolved to the place where a file really lies, through links, `..` and
 * folders that do not exist yet. Real links are laid out in a temporary folder, and a
 * `FolderPlaces` that keeps what it has learned is compared with the free functions, which are
 * handed no such memo. The memo must change no answer, even when folders appear between two calls.
 */
#include "tsvl/files/FilePlaces.h"

#include "support/Files.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace tsvl::utils {
namespace {

namespace fs = std::filesystem;

TEST(FolderPlaces, ResolvesEachPathAsTheLinksOnItsWayLeadWhicheverItMeetsFirst) {
    const test::TempDir dir;
    // Expected places hold no links, so the root must not either, even if the temporary folder is
    // itself reached through one.
    const fs::path root = fs::canonical(dir.path());
    fs::create_directories(dir / "real/inner");
    fs::create_symlink("real", dir / "relative");
    fs::create_symlink(root / "real", dir / "absolute");
    fs::create_symlink("relative", dir / "twice");
    fs::create_symlink("missing/deeper", dir / "dangling");
    fs::create_symlink("inner/..", dir / "real/back");
    fs::create_symlink("loop", dir / "loop");
    // A folder of the same name as another, elsewhere, that leads somewhere else.
    fs::create_directories(dir / "other");
    fs::create_symlink("../real", dir / "other/inner");
    // From "chainN" on to "real", 41 - N links: the system follows 40 on the way to one file.
    for (int i = 0; i < 40; ++i)
        fs::create_symlink("chain" + std::to_string(i + 1), dir / ("chain" + std::to_string(i)));
    // "chain1" takes 40 links and arrives at "real"; "chain0" needs 41 and stops at "chain40".
    // "chain2/back" spends 39 on the chain and the 40th on "back", while "chain1/back" has none
    // left and keeps "back" as a name.
    fs::create_symlink("real", dir / "chain40");
    // Resolution ends at the descriptor's own entry, not at whatever the stream is open on.
    const std::string stream = "/proc/" + std::to_string(getpid()) + "/fd/1";

    const std::vector<std::pair<fs::path, fs::path>> cases = {
        {dir / "relative/file", root / "real/file"},
        {dir / "absolute/file", root / "real/file"},
        {dir / "twice/inner/file", root / "real/inner/file"},
        {dir / "other/inner/file", root / "real/file"},
        {dir / "dangling/file", root / "missing/deeper/file"},
        {dir / "relative/../relative/file", root / "real/file"},
        {dir / "relative/inner/../../absolute/x", root / "real/x"},
        {dir / "real/back/back/file", root / "real/file"},
        {dir / "missing/../twice/file", root / "real/file"},
        {dir / "relative/", root / "real"},
        {dir / "relative/.", root / "real"},
        {dir / "relative/..", root},
        {dir / "loop/file", root / "loop/file"},
        {dir / "chain1/file", root / "real/file"},
        {dir / "chain0/file", root / "chain40/file"},
        {dir / "chain2/back", root / "real"},
        {dir / "chain1/back", root / "real/back"},
        {"/dev/stdout", stream},
    };
    // Twice with one memo: each folder is known the second time, and some of them the first time already.
    FolderPlaces places;
    for (int pass = 0; pass < 2; ++pass)
        for (const auto& [path, expected] : cases) {
            EXPECT_EQ(places.finalPlace(path), expected) << path << " pass " << pass;
            EXPECT_EQ(finalPlace(path), expected) << path;
        }
}

TEST(FolderPlaces, KeepsThePlaceOfAFolderItSawCreatedButLooksUpItsIdentityAnew) {
    const test::TempDir dir;
    FolderPlaces places;
    const fs::path file = dir / "new/deeper/../file";
    // Asked while "new" is missing, so that the memo holds an answer from before the folders
    // exist.
    const fs::path place = places.finalPlace(file);
    const std::string before = places.fileIdentity(dir / "new");
    EXPECT_EQ(before, fileIdentity(dir / "new"));

    fs::create_directories(dir / "new/deeper");
    EXPECT_EQ(places.finalPlace(file), place);
    EXPECT_EQ(places.finalPlace(file), finalPlace(file));
    // An identity remembered from when the folder was missing would be stale here, though its
    // place is unchanged.
    EXPECT_NE(places.fileIdentity(dir / "new"), before);
    EXPECT_EQ(places.fileIdentity(dir / "new"), fileIdentity(dir / "new"));
    EXPECT_EQ(places.fileIdentity(dir / "new/deeper/.."), fileIdentity(dir / "new"));
}

} // namespace
} // namespace tsvl::utils
