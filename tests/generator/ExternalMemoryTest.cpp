#include "generator/support/GeneratorRun.h"

#include <gmock/gmock.h>

#include <sstream>

namespace tsvl::test {
namespace {

using namespace testing;

/// Both memories of the window lookup outside the core, the bitmap named `second`.
std::string twoExternalMemories(std::string_view first, std::string_view second) {
    return "vhdl: {disable: true}\ndoc: {disable: true}\nwaveforms: {disable: true}\nfuzzing_test: {num_batches: 0}\n"
           "instance:\n"
           "  FirstLookupStage0/scl_memory0: {type: external, readLatency: 2, prefix: " +
           std::string(first) +
           "}\n"
           "  SecondLookupStage0/scl_memory0: {type: external, readLatency: 3, prefix: " +
           std::string(second) + "}\n";
}

TEST(ExternalMemory, WarnsOnceWhenItsPinsCannotHaveTheNamesItsPrefixAsksFor) {
    const std::string renamed =
        "Warning: The external memory \"ram\" in /FrameAdapter0/AntiReplay0/SecondLookupStage0/scl_memory0 does not "
        "get the pin names that its prefix \"ram\" (config value 'instance/SecondLookupStage0/scl_memory0/prefix' "
        "(line 7)) asks for, as other pins have them or differ from them only in case. Its pins are ram_rd_address_2 "
        "to ram_wr_write_2.\n";
    const std::pair<const char*, std::string> cases[] = {{"RAM", renamed}, {"ram", renamed}, {"rom", ""}};
    for (const auto& [first, warning] : cases) {
        const GeneratorRun run(twoExternalMemories(first, "ram"));
        ASSERT_TRUE(run.succeeded()) << first;
        std::istringstream out(run.result().out);
        std::string pinWarnings;
        for (std::string line; std::getline(out, line);)
            if (line.starts_with("Warning: ") && line.find("pin names") != std::string::npos)
                pinWarnings += line + '\n';
        EXPECT_EQ(pinWarnings, warning) << first;
    }
}

TEST(ExternalMemory, NeedsAReadLatency) {
    for (const char* latency : {", readLatency: 0", ""})
        EXPECT_TRUE(GeneratorRun("instance: {SecondLookupStage0/scl_memory0: {type: external, prefix: bitmap" +
                                 std::string(latency) + "}}")
                        .failedWith("Hint: An EXTERNAL memory needs a \"readLatency\" of 1 or more, and the memory "
                                    "\"bitmap\" in /FrameAdapter0/AntiReplay0/SecondLookupStage0/scl_memory0 has 0"))
            << latency;
}

} // namespace
} // namespace tsvl::test
