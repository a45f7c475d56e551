/*
 * Loads vendor attributes from YAML and checks the VHDL text they become, the input that is
 * refused, the record of the values read and the merging of two sets. Text without a type turns
 * into a quoted VHDL string, while other types keep their value bare.
 */
#include "tsvl/hlim/Attributes.h"

#include "support/Errors.h"
#include "tsvl/config/ConfigTree.h"
#include "tsvl/utils/Exceptions.h"

namespace tsvl::hlim {
namespace {

using utils::YamlConfigTree;

TEST(Attributes, LoadAsVhdlText) {
    const std::pair<std::string, AttributeValue> cases[] = {
        {"plain", {"string", R"("plain")"}},
        {R"('say "hi"')", {"string", R"("say ""hi""")"}},
        {R"("\u00b5s")", {"string", "\"\u00b5s\""}},
        {"''", {"string", R"("")"}},
        {"", {"string", R"("true")"}},
        {"{type: boolean}", {"boolean", "true"}},
        {"{type: integer, value: 12}", {"integer", "12"}},
        {"{value: bare}", {"string", R"("bare")"}},
        {R"({type: STRING, value: '"quoted"'})", {"STRING", R"("quoted")"}},
    };
    // One set serves all cases, so each load must also replace the `keep` of the case before.
    Attributes attributes;
    for (const auto& [yaml, expected] : cases) {
        attributes.loadConfig(YamlConfigTree::fromText("keep: " + yaml));
        EXPECT_EQ(attributes.userDefinedVendorAttributes["all"]["keep"].type, expected.type) << yaml;
        EXPECT_EQ(attributes.userDefinedVendorAttributes["all"]["keep"].value, expected.value) << yaml;
    }
}

TEST(Attributes, ThatWouldBreakTheVhdlAreRefusedByName) {
    // U+00B5 loads in the test above and U+00DC is refused here, so lying outside ASCII is not in
    // itself the reason.
    for (const char* yaml : {R"(bad: "two\nlines")", R"(bad: {type: integer, value: "1\t"})", "bad: {type: 'a; b'}",
                             "bad: {type: integer, value: ''}", R"(bad: "\u00dc")", "bad name: x", "bad_: x"})
        EXPECT_ERROR(utils::DesignError, "attribute 'bad", Attributes().loadConfig(YamlConfigTree::fromText(yaml)))
            << yaml;
}

TEST(Attributes, AreEachRecordedUnderTheirOwnName) {
    YamlConfigTree config = YamlConfigTree::fromText("{style: block, depth: {type: integer, value: 4}}");
    const utils::PropertyTree record;
    // The record is attached before loading, because it is the reading that fills it.
    config.addUsedValuesNode(record);
    Attributes().loadConfig(config);
    EXPECT_EQ(record["style"].as<std::string>(), "block");
    EXPECT_EQ(record["depth"]["value"].as<std::string>(), "4");
}

TEST(Attributes, FusingTakesOverOnlyWhatTheOtherSetHolds) {
    SignalAttributes kept, other;
    kept.allowMerging = true;
    kept.clockDomainCrossing = true;
    kept.userDefinedVendorAttributes["all"] = {{"keep", {"boolean", "true"}}, {"own", {"integer", "1"}}};
    other.allowMerging = false;
    other.maxFanout = 4;
    other.userDefinedVendorAttributes["all"] = {{"keep", {"boolean", "false"}}};

    // `other` leaves `clockDomainCrossing` unset, so the value in `kept` stays. Vendor attributes
    // merge by name: `keep` is in both sets and takes the new "false", `own` is only in `kept` and
    // survives.
    kept.fuseWith(other);
    EXPECT_EQ(kept.allowMerging, false);
    EXPECT_EQ(kept.clockDomainCrossing, true);
    EXPECT_EQ(kept.maxFanout, 4u);
    EXPECT_EQ(kept.userDefinedVendorAttributes["all"]["keep"].value, "false");
    EXPECT_EQ(kept.userDefinedVendorAttributes["all"]["own"].value, "1");
}

} // namespace
} // namespace tsvl::hlim
