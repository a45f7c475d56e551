/*
 * Tests the text of failed checks and the recording of stack traces. The messages quote the
 * condition, the hint if there is one, and the location.
 */
#include "tsvl/utils/Exceptions.h"

#include "support/Errors.h"

#include <sstream>

namespace tsvl::utils {
namespace {

// A value of 1 passes both checks, 0 fails the first as an internal error, and 9 passes the first
// but fails the second as a design error.
void checkBoth(int value) {
    TSVL_CHECK(value > 0);
    TSVL_DESIGN_CHECK(value < 8, "got " + std::to_string(value));
}

TEST(Exceptions, ChecksQuoteConditionHintAndLocation) {
    EXPECT_NO_THROW(checkBoth(1));
    EXPECT_ERROR(std::logic_error, "Assertion failed: value > 0 Location: ", checkBoth(0));
    EXPECT_ERROR(std::runtime_error, "Design failed: value < 8 Hint: got 9 Location: ", checkBoth(9));
    EXPECT_STREQ(DesignError("a.cpp", 0, "").what(), " Location: a.cpp(0)");
    // The form for errors that are built elsewhere, and for a failure that cannot throw.
    EXPECT_EQ(describeDesignFailure("file", "cannot open 'a'"), "Design failed: file Hint: cannot open 'a'");
    EXPECT_EQ(describeInternalFailure("m_refCounter == 0"), "Assertion failed: m_refCounter == 0");
}

TEST(StackTrace, KeepsTheAskedDepthAndPrintsALineAFrame) {
    StackTrace trace;
    trace.record(2, 1);
    ASSERT_EQ(trace.formatEntries().size(), 2u);
    std::ostringstream text;
    text << trace;
    EXPECT_TRUE(text.str().starts_with("    0: [")) << text.str();
    EXPECT_NE(text.str().find(" - (0)\n    1: ["), std::string::npos) << text.str();

    // The second argument skips more frames than the stack has, so nothing is left, and the two
    // entries recorded before must be gone too.
    trace.record(10, 1000);
    EXPECT_TRUE(trace.formatEntries().empty());
}

} // namespace
} // namespace tsvl::utils
