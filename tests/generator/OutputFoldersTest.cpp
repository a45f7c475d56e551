/*
 * Runs the generator with a VHDL output that is one file and a documentation folder at or below
 * that same name, which cannot both exist. The run must fail without writing anything, while a
 * sibling name passes.
 */
#include "generator/support/GeneratorRun.h"

#include <gmock/gmock.h>

namespace tsvl::test {
namespace {

using namespace testing;

constexpr std::string_view QUICK = "fuzzing_test: {num_batches: 0}\nwaveforms: {disable: true}\n";

TEST(OutputFolders, RefuseAFileWhereAnyFolderAboveAnotherOutputWouldBe) {
    // Depths zero, one and two below the file, so comparing only the direct parent would miss the
    // last.
    for (const char* folder : {"out.vhd/", "out.vhd/a/", "out.vhd/a/b/"}) {
        const GeneratorRun run(std::string(QUICK) + "vhdl: {path: out.vhd}\ndoc: {path: " + folder + "}\n");
        EXPECT_TRUE(run.failedWith("vhdl/path 'out.vhd' is a folder that doc/path '" + std::string(folder) + "'"))
            << folder;
        EXPECT_THAT(run.writtenFiles(), IsEmpty()) << folder;
    }

    // A name that only begins like the file is another folder.
    const GeneratorRun beside(std::string(QUICK) + "vhdl: {path: out.vhd}\ndoc: {path: out.vhd2/a/b/}\n");
    ASSERT_TRUE(beside.succeeded());
    EXPECT_THAT(beside.writtenFiles(), AllOf(Contains("out.vhd"), Contains("out.vhd2/a/b/index.html")));
}

} // namespace
} // namespace tsvl::test
