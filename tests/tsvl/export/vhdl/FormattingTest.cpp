/*
 * Checks how VHDL names are made legal and unique, and how comments and file headers are laid out.
 * The name tests share a fixture with three nested scopes and compare each returned name with an
 * expected text. A name once handed out changes the answer to later requests, so the order of
 * calls within a test is part of what it expects.
 */
#include "support/Errors.h"
#include "tsvl/export/vhdl/NamespaceScope.h"
#include "tsvl/export/vhdl/QuorvaneCodeFormatting.h"
#include "tsvl/export/vhdl/Syntax.h"
#include "tsvl/hlim/support/GraphBuilder.h"
#include "tsvl/utils/Text.h"

#include <algorithm>
#include <set>
#include <sstream>

namespace tsvl::vhdl {
namespace {

class NamespaceScopeTest : public testing::Test {
protected:
    std::string allocateSignal(NamespaceScope& scope, const std::string& name, CodeFormatting::SignalType type) {
        return scope.allocateSignalName(g.input(4), name, VHDLDataType::UNSIGNED, type);
    }

    test::GraphBuilder g;
    // Each scope is built from members declared above it, so the formatting and the outer scopes
    // have to come first.
    DefaultCodeFormatting formatting;
    NamespaceScope root{formatting, nullptr};
    NamespaceScope entity{formatting, &root};
    NamespaceScope block{formatting, &entity};
};

TEST_F(NamespaceScopeTest, HandsOutLegalNamesThatDifferInMoreThanCase) {
    // The list is worked through in order against one scope. With Core and core_3 taken, CORE
    // becomes CORE_2, and core then has to pass over both 2 and 3 to reach core_4.
    const std::pair<const char*, const char*> requests[] = {
        {"Core", "Core"},         {"core_3", "core_3"},    {"CORE", "CORE_2"},         {"core", "core_4"},
        {"Process", "Process_2"}, {"force", "force_2"},    {"Unsigned", "Unsigned_2"}, {"ns", "ns_2"},
        {"a.b[3]", "a_b_3"},      {"_a__b_3_", "a_b_3_2"}, {"3rd", "unnamed_3rd"},     {"%", "unnamed"},
        {"../\n", "unnamed_2"},   {"end;", "end_2"},
    };
    for (const auto& [desired, expected] : requests)
        EXPECT_EQ(root.allocateEntityName(desired), expected) << desired;
}

TEST_F(NamespaceScopeTest, NumbersEachKindInItsOwnWay) {
    EXPECT_EQ(allocateSignal(entity, "MaxLen", CodeFormatting::SIG_CONSTANT), "C_MAXLEN");
    EXPECT_EQ(allocateSignal(entity, "maxlen", CodeFormatting::SIG_CONSTANT), "C_MAXLEN_2");
    // The number goes before the _reg ending, yet the finished name is what must be unique: the
    // instance that asks for core_reg gets core_reg_2.
    EXPECT_EQ(entity.allocateProcessName("core", true), "core_reg");
    EXPECT_EQ(entity.allocateProcessName("core", true), "core_2_reg");
    EXPECT_EQ(entity.allocateInstanceName("core_reg"), "core_reg_2");
}

TEST_F(NamespaceScopeTest, NeverLetsAnInnerNameHideAnOuterOne) {
    EXPECT_EQ(allocateSignal(entity, "count", CodeFormatting::SIG_LOCAL_SIGNAL), "s_count");
    EXPECT_EQ(allocateSignal(block, "count", CodeFormatting::SIG_LOCAL_SIGNAL), "s_count_2");
    // The sibling gets the same number as block, since names in one child scope do not concern the
    // other.
    NamespaceScope sibling(formatting, &entity);
    EXPECT_EQ(allocateSignal(sibling, "count", CodeFormatting::SIG_LOCAL_SIGNAL), "s_count_2");

    EXPECT_EQ(block.allocateInstanceName("fifo0"), "fifo0");
    EXPECT_EQ(entity.allocateClockName(g.clock(), "fifo0"), "fifo0_2");
}

TEST_F(NamespaceScopeTest, CutsALongProposalAndNumbersTheCutsLikeAnyOther) {
    // Names end at 128 characters, the number included. With 127 letters taken, appending _2 would
    // give 129, so one letter is dropped: 126 + 2 = 128. A cut just after an underscore loses that
    // too, which leaves the 127 letters d.
    const std::string fits(127, 'a'), longer(300, 'b');
    const std::pair<std::string, std::string> requests[] = {
        {fits, fits},
        {fits, std::string(126, 'a') + "_2"},
        {longer, std::string(128, 'b')},
        {longer + "c", std::string(126, 'b') + "_2"},
        {utils::toUpper(longer), std::string(126, 'B') + "_3"},
        {std::string(127, 'd') + "_e" + longer, std::string(127, 'd')},
        {std::string(127, 'd') + "_f" + longer, std::string(126, 'd') + "_2"},
    };
    for (const auto& [desired, expected] : requests)
        EXPECT_EQ(root.allocateEntityName(desired), expected) << desired;

    // The prefix counts towards the limit as well: 2 + 126 = 128 in entity, and 2 + 124 + 2 = 128
    // in block.
    EXPECT_EQ(allocateSignal(entity, longer, CodeFormatting::SIG_LOCAL_VARIABLE), "v_" + std::string(126, 'b'));
    EXPECT_EQ(allocateSignal(block, longer, CodeFormatting::SIG_LOCAL_VARIABLE), "v_" + std::string(124, 'b') + "_2");
}

TEST_F(NamespaceScopeTest, KeepsCutNamesLegalAndApartAcrossNestedScopes) {
    std::set<std::string> seen;
    // Lengths repeat every 12 steps and digits every 7, so there are 84 different proposals, and
    // each comes back at least 14 times.
    for (size_t i = 0; i < 1200; ++i) {
        // Around the limit, with cuts that end in an underscore, a digit or a letter.
        const std::string desired = std::string(118 + i % 12, 'n') + '_' + std::to_string(i % 7) + std::string(20, 'x');
        const std::string name = allocateSignal(i % 3 ? block : entity, desired, CodeFormatting::SIG_LOCAL_SIGNAL);
        EXPECT_LE(name.size(), MAX_IDENTIFIER_LENGTH) << name;
        EXPECT_TRUE(utils::isVhdlBasicIdentifier(name)) << name;
        // Lower case makes names that VHDL treats as equal collide in the set, which covers both
        // scopes.
        EXPECT_TRUE(seen.insert(utils::toLower(name)).second) << name;
    }
}

TEST_F(NamespaceScopeTest, FindsTheNearestNameOfAnObject) {
    const hlim::Clock* clock = g.clock();
    entity.allocateClockName(clock, "inner");
    root.allocateClockName(clock, "outer");
    EXPECT_EQ(block.getClockName(clock).name, "inner");
    EXPECT_ERROR(utils::InternalError, "allocated for the given reset!", block.getResetName(clock));
    EXPECT_ERROR(utils::InternalError, "m_clockNames.find(clock)", entity.allocateClockName(clock, "again"));
    EXPECT_ERROR(utils::InternalError, "!desiredName.empty()", entity.allocateBlockName(""));
}

TEST(CodeFormatting, KeepsEveryCommentInsideItsComment) {
    // VHDL ends a comment at a vertical tab or form feed too, so these start a new commented line,
    // or WAIT; would become code. Carriage returns vanish, and empty lines are dropped.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"\n\n", "\n"},
        {"a\n\nb", "\n    -- a\n    -- b\n"},
        {"a\r\nb\rc", "\n    -- a\n    -- bc\n"},
        {"a\vWAIT;\fWAIT;", "\n    -- a\n    -- WAIT;\n    -- WAIT;\n"},
    };
    for (const auto& [comment, expected] : cases) {
        std::ostringstream text;
        DefaultCodeFormatting().formatCodeComment(text, 1, comment);
        EXPECT_EQ(text.str(), expected);
    }
}

TEST(CodeFormatting, FramesBothFileHeadersAlike) {
    EXPECT_EQ(DefaultCodeFormatting().getFileHeader().size(), 317u);

    std::istringstream banner(quorvane::QuorvaneCodeFormatting().getFileHeader());
    std::vector<std::string> lines;
    for (std::string line; std::getline(banner, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 17u);
    EXPECT_EQ(lines.back(), std::string(68, '-'));
    EXPECT_EQ(std::ranges::count_if(lines, [](const std::string& line) { return line.starts_with("--"); }), 16);
}

} // namespace
} // namespace tsvl::vhdl
