/*
 * Exports the packet core as VHDL and replays recorded traffic against it. DenseReplay builds the
 * core, simulates it under dense traffic and hands the recording to GhdlReplay, so a pass needs
 * both comparisons to hold. The parameterized test covers pipelining, external memories and vendor
 * targets, and the last test shows that a changed result code is noticed.
 */
#include "tsvl/scl/support/VendorModels.h"
#include "vigil/PacketIFCore.h"
#include "vigil/support/ConfiguredDesign.h"
#include "vigil/support/DenseTraffic.h"

#include <gmock/gmock.h>

namespace tsvl::test {
namespace {

/// The traffic holds the simulation against the model, and its recording holds the VHDL against the simulation.
class DenseReplay {
public:
    // The members depend on their declaration order: the core is built in the bench's design, and
    // the traffic drives that core. The replay waits for the body because it needs the
    // postprocessed circuit. It gets the traffic by reference, so that m_traffic itself holds any
    // problem found.
    DenseReplay(const CoreConfig& config, size_t numCycles)
        : m_bench(config), m_core(vigil::buildPacketIFCore(m_bench.clock)), m_traffic(m_core, /*seed=*/1, numCycles) {
        m_bench.design.postprocess();
        const ReplayOptions options{.stimulus = std::ref(m_traffic), .withInlineTestbench = false};
        m_replay.emplace(m_bench.design.getCircuit(), config.target.empty() ? options : onVendorModels(options));
    }

    [[nodiscard]] const GhdlReplay& vhdl() const { return *m_replay; }

    [[nodiscard]] testing::AssertionResult passes() const {
        // A mismatch with the model is reported first, since a recording of wrong results proves
        // nothing about the VHDL.
        if (const std::string problem = m_traffic.getProblem(); !problem.empty())
            return testing::AssertionFailure() << problem;
        return m_replay->passes();
    }

private:
    ConfiguredDesign m_bench;
    const vigil::PacketIFCore m_core;
    DenseTraffic m_traffic;
    std::optional<GhdlReplay> m_replay;
};

struct Case {
    const char* name;
    CoreConfig config;
    /// What the memories must have been mapped to.
    const char* primitive = nullptr;
};

// clang-format off
const Case CASES[] = {
    {"Default", {}},
    {"AggressiveLatency3", withLatencies("aggressive", 3)},
    {"ExternalMemories", {.core = smallWindow("minimum"), .compareMemories = {external(1)},
                          .firstStageMemory = external(2), .secondStageMemory = external(3),
                          .clock = "reset_type: asynchronous, reset_active: low"}},
    {"Intel", {.top = "connection_addr_width: 5", .core = smallWindow("moderate"),
               .secondStageMemory = "type: MEDIUM", .target = "vendor: intel"}, "altsyncram"},
    {"Xilinx", {.top = "connection_addr_width: 5", .core = smallWindow("moderate"),
                .secondStageMemory = "type: MEDIUM", .target = "vendor: xilinx, family: Kintex Ultrascale"},
     "RAMB18E2"},
};
// clang-format on

class ExportedCoreUnderDenseTraffic : public testing::TestWithParam<Case> {};

TEST_P(ExportedCoreUnderDenseTraffic, MatchesTheModel) {
    const DenseReplay replay(GetParam().config, /*numCycles=*/1000);
    EXPECT_TRUE(replay.passes());
    // Null where a case names no vendor primitive to look for.
    if (const char* primitive = GetParam().primitive) {
        EXPECT_GT(countInstances(replay.vhdl().designText(), primitive), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(, ExportedCoreUnderDenseTraffic, testing::ValuesIn(CASES),
                         [](const auto& test) { return test.param.name; });

TEST(ExportedCore, FailsTheReplayWithAWrongResultCode) {
    const DenseReplay replay(withLatencies("minimum", 1), /*numCycles=*/300);
    replay.vhdl().tamper("\"010\"", "\"001\"");
    // The text must come from an assertion in the VHDL run; a problem in the traffic would give
    // another message and fail here.
    EXPECT_THAT(replay.passes().message(), testing::HasSubstr("(assertion failure)"));
}

} // namespace
} // namespace tsvl::test
