#include "generator/support/GeneratorRun.h"

#include <gmock/gmock.h>

namespace tsvl::test {
namespace {

using namespace testing;

/// Four lines, so that the settings of a case begin at line 5.
constexpr std::string_view NO_OUTPUT = "vhdl: {disable: true}\n"
                                       "doc: {disable: true}\n"
                                       "waveforms: {disable: true}\n"
                                       "fuzzing_test: {num_batches: 0}\n";

std::string unread(const std::string& path, int line) {
    return "Warning: config value '" + path + "' (line " + std::to_string(line) +
           ") is read by nothing: check its spelling and its place";
}

std::vector<std::string> warningsOf(const CommandResult& result) {
    std::vector<std::string> warnings;
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("Warning: "))
            warnings.push_back(line);
    return warnings;
}

TEST(ConfigWarnings, NameEachSettingThatIsNotUsedAsWritten) {
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"", {}},
        {"instance:\n  AntiReplay0:\n    virtual_window_widht: 8\n",
         {unread("instance/AntiReplay0/virtual_window_widht", 7)}},
        {"instance:\n  SecondLookupStage0/scl_memory0: {type: medium, readLatancy: 2}\n",
         {unread("instance/SecondLookupStage0/scl_memory0/readLatancy", 6)}},
        {"instance:\n  'AntiReplayy*': {window_addr_width: 10}\n", {unread("instance/AntiReplayy*", 6)}},
        {"fuzing_test: {num_batches: 1}\n", {unread("fuzing_test", 5)}},
        {"defaults: &defaults {window_addr_width: 10}\ninstance:\n  AntiReplay0:\n    <<: *defaults\n",
         {unread("defaults", 5), "Warning: config value 'instance/AntiReplay0/<<' (line 8) is a merge key, which is "
                                 "not expanded: write out the settings it refers to"}},
        {"---\nsynthesis_tool: ghdl\n",
         {"Warning: the document at line 5 is ignored: only the first document of a file is read"}},
        {"instance:\n  AntiReplay0:\n    window_addr_width: 9\n    window_addr_width: 11\n",
         {"Warning: config value 'instance/AntiReplay0/window_addr_width' is given twice, at lines 7 and 8: only the "
          "one at line 7 is used"}},
        {"target_technology:\n  vendor: intel\ntarget_technology:\n  vendor: xilinx\n",
         {"Warning: config value 'target_technology' is given twice, at lines 5 and 7: both are read",
          unread("target_technology/vendor", 6)}},
    };
    for (const auto& [yaml, warnings] : cases) {
        const GeneratorRun run(std::string(NO_OUTPUT) + yaml);
        EXPECT_TRUE(run.succeeded()) << yaml;
        EXPECT_EQ(warningsOf(run.result()), warnings) << yaml;
    }
}

TEST(ConfigWarnings, AMapGivenTwiceThatIsReadAsOneIsAnError) {
    const GeneratorRun run(
        std::string(NO_OUTPUT) +
        "instance:\n  AntiReplay0: {window_addr_width: 10}\ninstance:\n  /: {connection_addr_width: 2}\n");
    EXPECT_TRUE(run.failedWith("config value 'instance' is given twice, at lines 5 and 7: write it once, as one map"));
}

} // namespace
} // namespace tsvl::test
