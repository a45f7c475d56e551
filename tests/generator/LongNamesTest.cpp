#include "generator/support/GeneratorRun.h"
#include "tsvl/scl/support/VendorModels.h"

namespace tsvl::test {
namespace {

/// On Intel targets, steps of one or two bits compare many addresses at once, and the name inferred for what joins
/// these comparisons joins the names of all of them.
using SmallCompareSteps = testing::TestWithParam<const char*>;

TEST_P(SmallCompareSteps, GiveIdentifiersThatEveryToolTakes) {
    const GeneratorRun run(std::string("doc: {disable: true}\nwaveforms: {disable: true}\n"
                                       "target_technology: {vendor: intel}\n") +
                           GetParam());
    ASSERT_TRUE(run.succeeded());
    const std::string longest = longestIdentifier(run / "vhdl");
    // What the guide promises, not the export's own limit, which could drift from it.
    EXPECT_LE(longest.size(), 128u) << longest;
    EXPECT_TRUE(replaysOnVendorModels(run / "vhdl"));
}

INSTANTIATE_TEST_SUITE_P(Intel, SmallCompareSteps,
                         testing::Values("instance: {'*': {window_addr_width: 8, memory_word_width: 4}, "
                                         "lastSequenceNumber0: {step_compare_bit_limit: 1}}",
                                         "instance: {'*': {pipelining: minimum, step_compare_bit_limit: 2}}"));

} // namespace
} // namespace tsvl::test
