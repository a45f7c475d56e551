/*
 * Runs the complete packet core against a model under dense traffic, in listed and in random
 * configurations, and checks its latency and the settings it refuses. expectMatchesModel does the
 * simulation for both kinds of configuration. The latency and refusal tests only build the core,
 * so they need no simulator.
 */
#include "vigil/PacketIFCore.h"

#include "support/Errors.h"
#include "tsvl/simulation/ReferenceSimulator.h"
#include "vigil/support/ConfiguredDesign.h"
#include "vigil/support/DenseTraffic.h"
#include "vigil/verification/FailureLog.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tsvl::test {
namespace {

using namespace vigil;

// Builds, postprocesses and simulates one core. It returns void because ASSERT_EQ leaves the
// function on failure; a caller that loops then goes on with its next configuration.
void expectMatchesModel(const CoreConfig& config, uint32_t seed, size_t numCycles) {
    // Adds the configuration to each failure reported below, which is what identifies a random
    // one.
    SCOPED_TRACE(config.toYaml() + config.clock);
    ConfiguredDesign bench(config);
    const PacketIFCore core = buildPacketIFCore(bench.clock);
    bench.design.postprocess();

    DenseTraffic traffic(core, seed, numCycles);
    std::ostringstream assertions;
    FailureLog failures(assertions);
    sim::ReferenceSimulator simulator;
    // The simulator gets a pointer, so the log and the stream behind it must live until the run
    // has ended.
    simulator.addCallbacks(&failures);
    simulator.addSimulationProcess(std::ref(traffic));
    bench.run(simulator, traffic.getTotalCycles());

    // Stops here on a mismatch, as the counts below would say little after one.
    ASSERT_EQ(traffic.getProblem(), "");
    EXPECT_EQ(assertions.str(), "");
    // Agreement alone would also hold for traffic that never reaches some outcome. Each of these
    // codes must therefore have occurred at least once.
    for (const Encoding& code : {FailBelowWindow, PassAboveWindow, FailReplay, PassCheckDisabled, PassInPhysicalWindow})
        EXPECT_GT(traffic.getCount(code), 0) << code.name;
    // The code for the virtual window is demanded only where that window is at least as wide as
    // the physical storage. TwoWordWindow, with 5 against 6 address bits, is left out.
    if (core.settings.virtual_window_width >= core.settings.window_addr_width) {
        EXPECT_GT(traffic.getCount(PassInVirtualWindow), 0);
    }
}

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores. An empty config keeps the defaults.
struct Case {
    const char* name;
    CoreConfig config;
};

// clang-format off
const Case CASES[] = {
    {"Default", {}},
    {"Minimum", {.core = "pipelining: minimum"}},
    {"Aggressive", {.core = "pipelining: aggressive"}},
    {"MinimumLatency0", withLatencies("minimum", 0)},
    {"MinimumLatency1", withLatencies("minimum", 1)},
    {"MinimumLatency3", withLatencies("minimum", 3)},
    {"ModerateLatency1", withLatencies("moderate", 1)},
    {"ModerateLatency2", withLatencies("moderate", 2)},
    {"AggressiveLatency2", withLatencies("aggressive", 2)},
    {"AggressiveLatency3", withLatencies("aggressive", 3)},
    {"MixedLatencies", {"", smallWindow("moderate"), latency(2), {latency(0), latency(3), latency(0), latency(1)},
                        latency(1), latency(3)}},
    {"ExternalCompare", {.core = smallWindow("moderate"), .compareMemories = {external(1), external(2)}}},
    {"ExternalFirstStage", {.core = smallWindow("moderate"), .firstStageMemory = external(2)}},
    {"ExternalSecondStage", {.core = smallWindow("aggressive"), .secondStageMemory = external(3)}},
    {"AllThreeExternal", {.core = smallWindow("minimum"), .compareMemories = {external(1)},
                          .firstStageMemory = external(1), .secondStageMemory = external(1)}},
    {"OneConnection", {"connection_addr_width: 0", smallWindow("moderate"), latency(1), {latency(1)}, latency(2),
                       latency(2)}},
    {"ManyConnections", {"connection_addr_width: 9", smallWindow("moderate"), latency(1), {latency(1)}, latency(1),
                         latency(2)}},
    // The reset value of the virtual window, 32, is one more than a command can give.
    {"TwoWordWindow", {"virtual_window_width: 5", "window_addr_width: 6, memory_word_width: 32"}},
    {"SmallestWindow", {"sequence_number_width: 2", "window_addr_width: 2, memory_word_width: 2"}},
    {"NarrowNumbers", {"sequence_number_width: 7", smallWindow("aggressive")}},
    {"NoVirtualWindow", {"virtual_window_width: 0", smallWindow("moderate")}},
    {"WidestVirtualWindow", {"virtual_window_width: 64, sequence_number_width: 20", smallWindow("moderate")}},
    {"SingleBitSteps", {.top = "sequence_number_width: 8", .core = smallWindow("minimum"),
                        .steps = "step_selector_bit_limit: 1, step_compare_bit_limit: 1"}},
    {"EveryPacketField", {"frame_stream: {data_width: 96, maxChannel: 5, errorDescriptor: [crc, length], "
                          "userdata_width: 70}", smallWindow("minimum")}},
    {"NoReset", {.core = smallWindow("moderate"), .activeMemory = latency(2), .clock = "reset_type: none"}},
    {"NoPowerOnValues", {.core = smallWindow("moderate"), .activeMemory = latency(2),
                         .clock = "initialize_registers: false"}},
    {"FieldsWithoutBits", {"frame_stream: {data_width: 8, maxChannel: 1}", smallWindow("minimum")}},
};
// clang-format on

class PacketIFCoreUnderDenseTraffic : public testing::TestWithParam<Case> {};

// The seed is fixed, so the cases differ only in their configuration and a failure repeats.
TEST_P(PacketIFCoreUnderDenseTraffic, MatchesTheModel) {
    expectMatchesModel(GetParam().config, /*seed=*/1, /*numCycles=*/4000);
}

// The empty first argument leaves out the instantiation prefix, and the lambda replaces the
// numeric index with the case's name.
INSTANTIATE_TEST_SUITE_P(, PacketIFCoreUnderDenseTraffic, testing::ValuesIn(CASES),
                         [](const auto& test) { return test.param.name; });

// One seed picks both the configuration and the traffic, so the seed alone brings a failure back.
TEST(PacketIFCore, MatchesTheModelInRandomConfigurations) {
    for (uint32_t seed = 0; seed < 5; ++seed)
        expectMatchesModel(randomConfig(seed), seed, /*numCycles=*/4000);
}

TEST(PacketIFCore, HasOneStageForEachRequestedRegisterAndOneAtItsInput) {
    // With latency 0 and minimum pipelining only the input stage remains. Latency 1 in four
    // memories gives 1 + 4 = 5. The moderate core has a compare stage more, so latency 2 gives 1 +
    // 5 * 2, and its two extra registers make 13. The last row also shows that the pipelining name
    // is read without regard to case.
    const std::pair<CoreConfig, uint64_t> cases[] = {
        {withLatencies("minimum", 0), 1},
        {withLatencies("minimum", 1), 5},
        // Two compare stages, and a register each behind the comparison and the first stage.
        {withLatencies("moderate", 2), 13},
        {{.core = "pipelining: AggresSive"}, 8},
    };
    for (const auto& [config, expected] : cases) {
        const ConfiguredDesign bench(config);
        EXPECT_EQ(buildPacketIFCore(bench.clock).latency, expected) << config.toYaml();
    }
}

TEST(PacketIFCore, RefusesSettingsThatCannotWork) {
    // Each row breaks one rule and names a part of the message that must point to it. The window
    // holds 2^window_addr_width bits: 2^0 is a single bit, 2^8 with words of 256 leaves only one
    // word, and 4096 is no multiple of 96. In the same way 64 sequence bits cannot be cut into
    // steps of 24.
    const std::pair<CoreConfig, const char*> cases[] = {
        {{.core = "memory_word_width: 1, window_addr_width: 0"}, "windowStorageWordWidth > 1"},
        {{.core = "window_addr_width: 0"}, "windowStorageBits > 1"},
        {{.core = "window_addr_width: 8, memory_word_width: 256"}, "windowStorageBits > windowStorageWordWidth"},
        {{.core = "memory_word_width: 96"}, "windowStorageBits % windowStorageWordWidth == 0"},
        {{.core = "memory_word_width: 0"}, "window_addr_width 12 and memory_word_width 0"},
        {{.core = "window_addr_width: 64"}, "window_addr_width 64"},
        {{.core = "window_addr_width: 24"}, "window_addr_width 24"},
        {{.core = "window_addr_width: 31, memory_word_width: 1073741824"}, "memory_word_width 1073741824"},
        {{.core = "pipelining: some"}, "Valid values are minimum, moderate or aggressive"},
        {{.top = "sequence_number_width: 0"}, "sequence_number_width"},
        {{.top = "sequence_number_width: 11"}, "sequence_number_width 11"},
        {{.top = "sequence_number_width: 65"}, "sequence_number_width"},
        {{.top = "connection_addr_width: 23"}, "connection_addr_width 23 and window_addr_width 12 must add up"},
        {{.top = "connection_addr_width: 25"}, "must be between 0 and 24, but is '25'"},
        {{.top = "virtual_window_width: 11"}, "physical window size, but virtual_window_width 11 is too narrow"},
        {{.top = "virtual_window_width: 65"}, "virtual_window_width"},
        {{.steps = "step_compare_bit_limit: 24"},
         "step_compare_bit_limit, but sequence_number_width 64 is no multiple of 24"},
        {{.top = "frame_stream: {data_width: 12}"}, "data_width.bits() % symbolWidth.bits() == 0"},
        {{.top = "frame_stream: {data_width: 0}"}, "data_width.bits() >= symbolWidth.bits()"},
        {{.top = "frame_stream: {dataBitsPerSymbol: 0}"}, "dataBitsPerSymbol"},
        {{.top = "frame_stream: {maxChannel: 5, channel_width: 2}"}, "channel_width 2 is too narrow for maxChannel 5"},
        {{.top = "frame_stream: {data_width: 16777216}"}, "data_width' (line"},
        {{.top = "frame_stream: {userdata_width: 0xFFFFFFFFFFFFFFFF}"}, "must be at most 65536"},
        {{.top = "frame_stream: {errorDescriptor: crc}"}, "errorDescriptor"},
    };
    // The design is made outside the expectation, so the refusal has to come from building the
    // core. The exceptions differ in type, hence the common base; the message tells them apart.
    for (const auto& [config, message] : cases) {
        const ConfiguredDesign bench(config);
        EXPECT_ERROR(std::exception, message, buildPacketIFCore(bench.clock)) << config.toYaml();
    }
}

} // namespace
} // namespace tsvl::test
