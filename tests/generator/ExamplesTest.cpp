/*
 * Runs the generator on the configuration of each example in the project's folder "examples" and
 * demands a run without warnings, identifiers of at most 128 characters and VHDL that replays on
 * the vendor models.
 */
#include "generator/support/GeneratorRun.h"
#include "tsvl/scl/support/VendorModels.h"

#include <gmock/gmock.h>

#include <set>

namespace tsvl::test {
namespace {

std::vector<std::string> exampleNames() {
    // A folder lists its entries in no fixed order; the set sorts them.
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(projectFile("examples")))
        names.insert(entry.path().stem());
    return {names.begin(), names.end()};
}

using Example = testing::TestWithParam<std::string>;

TEST_P(Example, RunsAndItsTestbenchesPass) {
    const GeneratorRun run(readFile(projectFile("examples/" + GetParam() + ".yaml")));
    ASSERT_TRUE(run.succeeded());
    EXPECT_LE(longestIdentifier(run / "vhdl").size(), 128u);
    EXPECT_THAT(run.result().out, testing::Not(testing::HasSubstr("Warning: ")));
    EXPECT_TRUE(replaysOnVendorModels(run / "vhdl"));
}

INSTANTIATE_TEST_SUITE_P(All, Example, testing::ValuesIn(exampleNames()), [](const auto& info) { return info.param; });

} // namespace
} // namespace tsvl::test
