#include "tsvl/files/TemporaryNames.h"

#include <gmock/gmock.h>

#include <climits>

namespace tsvl::utils {
namespace {

using testing::EndsWith;
using testing::StartsWith;

/// What a name gives a temporary beyond itself: the dot before it and the tail after it.
size_t lengthOfTail(TemporaryNames& names) {
    return names.make("a", NAME_MAX).size() - 2;
}

TEST(TemporaryNames, CutALongNameOnAWholeCharacter) {
    TemporaryNames names("vigil-gen");
    const size_t tail = lengthOfTail(names);
    const std::string start(100, 'x');
    // A character of 2, 3 and 4 bytes in UTF-8, with the cut at each of its bytes and just after it.
    for (const std::string character : {"\u00e9", "\u20ac", "\U0001F600"})
        for (size_t within = 1; within <= character.size(); ++within) {
            const std::string made = names.make(start + character + "yyyy", 1 + start.size() + within + tail);
            const std::string kept = within == character.size() ? start + character : start;
            EXPECT_THAT(made, StartsWith('.' + kept + ".vigil-gen-"))
                << character.size() << " bytes, cut at " << within;
            EXPECT_EQ(made.size(), 1 + kept.size() + tail) << character.size() << " bytes, cut at " << within;
        }
}

TEST(TemporaryNames, FitAnyNameIntoTheLongestThatAFolderTakes) {
    TemporaryNames names("vigil-gen");
    for (const size_t length : {size_t(1), size_t(200), size_t(NAME_MAX) - 1, size_t(NAME_MAX)}) {
        const std::string name(length, 'n');
        const std::string first = names.make(name, NAME_MAX);
        EXPECT_LE(first.size(), size_t(NAME_MAX)) << length;
        EXPECT_NE(names.make(name, NAME_MAX), first) << length;
        EXPECT_TRUE(names.matches(first)) << first;
    }
}

TEST(TemporaryNames, MatchOnlyTheTemporariesOfTheirProgram) {
    TemporaryNames names("vigil-gen");
    const std::string made = names.make("core.vhd", NAME_MAX);
    EXPECT_THAT(made, AllOf(StartsWith(".core.vhd.vigil-gen-"), EndsWith(".tmp")));
    // Another run of the program draws another token, and knows the names of this one.
    EXPECT_TRUE(TemporaryNames("vigil-gen").matches(made));
    const std::pair<const char*, bool> cases[] = {
        {".core.vhd.vigil-gen-0123456789abcdef-0.tmp", true},
        {".core.vhd.vigil-gen-0123456789abcdef-17.tmp", true},
        // Named by its process, by an earlier version: it is still the program's, and so is removed once stale.
        {".x.vigil-gen-99999999999-0.tmp", true},
        // A name of a file that holds the tag itself.
        {".a.vigil-gen-1-0.tmp.vigil-gen-0123456789abcdef-0.tmp", true},
        {".core.vhd.other-0123456789abcdef-0.tmp", false},
        {"core.vhd.vigil-gen-0123456789abcdef-0.tmp", false},
        {".vigil-gen-0123456789abcdef-0.tmp", false},
        {".core.vhd.vigil-gen-0123456789abcdef-0.tmp~", false},
        {".core.vhd.vigil-gen-0123456789abcdef-0", false},
        {".core.vhd.vigil-gen-0123456789ABCDEF-0.tmp", false},
        {".core.vhd.vigil-gen-0123456789abcdef-x.tmp", false},
        {".core.vhd.vigil-gen-0123456789abcdef-.tmp", false},
        {".core.vhd.vigil-gen--0.tmp", false},
        {".core.vhd.vigil-gen-0123456789abcdef.tmp", false},
        {".core.vhd.vigil-gen-0123456789abcdef-0-1.tmp", false},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(names.matches(name), expected) << name;
}

} // namespace
} // namespace tsvl::utils
