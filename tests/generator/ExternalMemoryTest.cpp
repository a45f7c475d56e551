#include "generator/support/GeneratorRun.h"

#include <gmock/gmock.h>

namespace tsvl::test {
namespace {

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
