/*
 * Simulates an anti-replay check built as a single stage and compares the result codes it gives
 * with the expected list. The fuzzer drives the command pins with queued sequence numbers, while a
 * second process collects a code in each cycle whose result is valid.
 */
#include "vigil/AntiReplay.h"

#include "support/Errors.h"
#include "tsvl/frontend/Pin.h"
#include "tsvl/frontend/SimSigHandle.h"
#include "tsvl/simulation/ReferenceSimulator.h"
#include "vigil/support/ConfiguredDesign.h"
#include "vigil/verification/AntiReplayFuzzer.h"

namespace tsvl::test {
namespace {

using namespace vigil;

// Never returns by itself; it ends with the simulation. It keeps references, so clock, result and
// codes must outlive the run.
SimProcess collectCodes(const Clock& clock, const AntiReplayResult& result, std::vector<uint64_t>& codes) {
    while (true) {
        if (simu(result.valid).value())
            codes.push_back(simu(result.code).value());
        co_await onClk(clock);
    }
}

TEST(AntiReplay, WithASingleStageTakesAnyNumberOfAUsedWordForAReplay) {
    ConfiguredDesign bench;
    const ClockScope clockScope(bench.clock);
    CmdStage cmd;
    configureCmdStage(cmd);
    pinCmdStage(cmd, "cmd_");

    AntiReplay antiReplay(cmd);
    EXPECT_ERROR(utils::InternalError, "memory_word_width 3", antiReplay.setWindow(6_b, 3_b));
    antiReplay.setWindow(6_b, 8_b);
    antiReplay.buildSingleStage();
    AntiReplayResult result;
    antiReplay.buildResult(result);
    OutputPin(result.valid).setName("out_valid");
    OutputPins(result.code).setName("out_code");
    bench.design.postprocess();

    AntiReplayFuzzer fuzzer(bench.clock, cmd);
    fuzzer.initializeConnection(0);
    // 80 and 81 share the 8-bit word for 80 to 87, so 81 counts as a replay although it was never
    // sent. 20 lies 80 behind the highest number, below the window.
    for (const uint64_t number : {100, 80, 81, 20})
        fuzzer.update(0, number);
    std::vector<uint64_t> codes;
    sim::ReferenceSimulator simulator;
    simulator.addSimulationProcess(std::ref(fuzzer));
    simulator.addSimulationProcess([&] { return collectCodes(bench.clock, result, codes); });
    bench.run(simulator, 30);

    EXPECT_EQ(codes, (std::vector{PassAboveWindow.value(), PassInPhysicalWindow.value(), FailReplay.value(),
                                  FailBelowWindow.value()}));
}

} // namespace
} // namespace tsvl::test
