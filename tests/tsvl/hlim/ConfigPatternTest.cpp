/*
 * Checks how patterns in a configuration are matched against paths, both as keys of a tree and as
 * patterns for instances of node groups. The two helper functions build the same one-entry
 * document and look up `found`, one directly in the tree and one through a chain of groups. The
 * last test follows the warnings about settings that were not read. The tree that groups consult
 * is set through static calls, so a test clears it before it leaves.
 */
#include "support/Errors.h"
#include "tsvl/config/ConfigTree.h"
#include "tsvl/hlim/Circuit.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace tsvl;
using utils::YamlConfigTree;

namespace {

const hlim::NodeGroup::SettingNames SETTINGS{"found", "width"};

YamlConfigTree documentFor(const std::string& pattern) {
    // The explicit key form with "?" allows keys beyond the 1024 characters of an implicit YAML
    // key, which a later pattern needs. The single quotes keep stars and slashes as plain text.
    return YamlConfigTree::fromText("? '" + pattern + "'\n: {found: true}");
}

bool matchesAsKey(const std::string& pattern, const std::string& path) {
    return documentFor(pattern)[path]["found"].as(false);
}

/// Every level of `path` ends in the instance number 0.
bool matchesAsInstance(const std::string& pattern, const std::string& path) {
    hlim::Circuit circuit;
    hlim::NodeGroup* group = circuit.getRootNodeGroup();
    std::istringstream levels(path);
    // An empty path has no levels, so the lookup then happens on the root group itself.
    for (std::string level; std::getline(levels, level, '/');) {
        group = group->addChildNodeGroup(hlim::NodeGroup::ENTITY);
        // The group adds its instance number itself, so the final 0 of the level is cut off:
        // "core0" is named "core".
        group->setName(level.substr(0, level.size() - 1));
    }

    hlim::NodeGroup::setConfigTree(documentFor(pattern));
    // Has to be read before the tree is cleared; without a match the default false comes back.
    const bool found = group->config("found").as(false);
    hlim::NodeGroup::clearConfigTree();
    return found;
}

} // namespace

// As an instance pattern, text without a star may start inside a name, as "re0" does, but must
// reach the end of the path. With a star it has to start at a level, so "op*" fails on "top0", and
// a star at the end also covers deeper levels. A leading slash ties the pattern to the root.
// Inside a pattern one star stays within a level and two cross levels, though for keys even two do
// not.
TEST(ConfigPatterns, KeysMatchWholePathsAndInstancePatternsPartsOfThem) {
    const struct {
        std::string pattern;
        std::string path;
        bool asKey;
        bool asInstance;
    } cases[] = {
        {"top0", "top0", true, true},
        {"Top0", "top0", false, false},
        {"top", "top0", false, false},
        {"top0", "top0/core0", false, false},
        {"top0/core0", "top0/core0", true, true},
        {"core0", "top0/core0", false, true},
        {"re0", "top0/core0", false, true},
        {"/top0/core0", "top0/core0", false, true},
        {"/core0", "top0/core0", false, false},
        {"/", "", false, true},
        {"", "top0", false, false},
        {"*", "", true, true},
        {"/t*", "top0/core0", false, true},
        {"c*", "top0/core0/mem0", false, true},
        {"c*e", "top0/core0", false, false},
        {"top0*", "top0", true, true},
        {"op*", "top0", false, false},
        {"top*", "top0/core0", false, true},
        {"/core*", "top0/core0", false, false},
        {"t*0", "t0t0", true, true},
        {"t*e0", "top0/core0", false, false},
        {"t**e0", "top0/core0", false, true},
        {"t**0", "top0", true, true},
        {"*/c*", "top0/core0", true, true},
        {"top0/*/mem0", "top0/core0/stage0/mem0", false, false},
        {"top0/**/mem0", "top0/core0/stage0/mem0", false, true},
    };
    for (const auto& [pattern, path, asKey, asInstance] : cases) {
        EXPECT_EQ(matchesAsKey(pattern, path), asKey) << pattern << " on " << path;
        EXPECT_EQ(matchesAsInstance(pattern, path), asInstance) << pattern << " on " << path;
    }
}

TEST(ConfigPatterns, KeysDescendLevelByLevelAndSurviveManyStars) {
    const auto tree = YamlConfigTree::fromText("{'a*': {'*b': {x: 1, y: 1}}, a1/2b: {y: 2}}");
    // Both entries match "a1/2b" and are merged: x comes from the starred one, and for y the later
    // entry wins.
    EXPECT_EQ(tree["a1/2b"]["x"].as<size_t>(), 1u);
    EXPECT_EQ(tree["a1/2b"]["y"].as<size_t>(), 2u);
    EXPECT_FALSE(tree["a1/2c"].isDefined());

    std::string ambiguous;
    // Sixteen times "**a" fits the forty letters in billions of ways, and the wrong last character
    // rules out each of them. A matcher that tried them one by one would not finish.
    for (size_t i = 0; i < 16; ++i)
        ambiguous += "**a";
    const std::string path = std::string(40, 'a') + '0';
    for (const std::string& pattern : {ambiguous + 'x', std::string(100'000, 'a') + '*'}) {
        EXPECT_FALSE(matchesAsKey(pattern, path));
        EXPECT_FALSE(matchesAsInstance(pattern, path));
    }
    // With the right last character the same pattern matches, so the refusals above do not come
    // from giving up early.
    EXPECT_TRUE(matchesAsInstance(ambiguous + '0', path));
}

TEST(ConfigPatterns, SettingsThatNoGroupPicksAreNamed) {
    const YamlConfigTree config = YamlConfigTree::fromText(R"(instance:
  core0: {width: 1, widht: 2}
  'cor*': {width: 3, depth: 4}
  'mem*': {width: 5}
)");
    hlim::Circuit circuit;
    hlim::NodeGroup* core = circuit.getRootNodeGroup()->addChildNodeGroup(hlim::NodeGroup::ENTITY);
    core->setName("core");
    const auto unread = [](const std::string& path, int line) {
        return "config value 'instance/" + path + "' (line " + std::to_string(line) +
               ") is read by nothing: check its spelling and its place";
    };
    // The groups get a part of `config`, and what they read through it shows in the warnings of
    // the whole.
    hlim::NodeGroup::setConfigTree(config["instance"]);
    EXPECT_EQ(config.warnings(), (std::vector{unread("core0", 2), unread("cor*", 3), unread("mem*", 4)}))
        << "before a group has looked, no pattern counts as read";

    // Both "core0" and "cor*" fit this group, and the earlier one supplies the width, 1 and not 3.
    // The lookup also makes both count as matched, so from here on the warnings name single
    // settings and not whole patterns.
    EXPECT_EQ(core->config("width").as(0u), 1u);
    // The width under cor* is not misspelt, but passed over for that of the earlier pattern.
    EXPECT_EQ(config.warnings(),
              (std::vector<std::string>{unread("core0/widht", 2),
                                        "config value 'instance/cor*/width' (line 3) is overridden: wherever it "
                                        "applies, the one at line 2, which an earlier pattern sets, is used instead",
                                        unread("cor*/depth", 3), unread("mem*", 4)}));
    hlim::NodeGroup::clearConfigTree();

    EXPECT_ERROR(std::runtime_error, "config value 'instance' is given twice, at lines 1 and 2",
                 hlim::NodeGroup::setConfigTree(
                     YamlConfigTree::fromText("instance: {a: {x: 1}}\ninstance: {b: {x: 2}}")["instance"]));
}
