/*
 * Tests the testbenches themselves: a core as built must pass, one with a planted fault must fail,
 * and settings that cannot be simulated must be refused. A core is built inside a
 * ConfiguredDesign, and the testbench is attached to it before the design is postprocessed. The
 * simulator compiles the circuit only after that, just before the run. Failures go as lines into a
 * string stream, which the tests read along with the testbench's counter.
 */
#include "support/Errors.h"
#include "tsvl/frontend/Operators.h"
#include "tsvl/frontend/SignalTap.h"
#include "tsvl/frontend/SimSigHandle.h"
#include "tsvl/hlim/Circuit.h"
#include "tsvl/hlim/coreNodes/Node_Pin.h"
#include "tsvl/simulation/ReferenceSimulator.h"
#include "tsvl/state/support/StateText.h"
#include "vigil/support/ConfiguredDesign.h"
#include "vigil/verification/CommandOnlyTestbench.h"
#include "vigil/verification/FuzzingSettings.h"
#include "vigil/verification/PacketIFTestbench.h"

#include <gmock/gmock.h>

#include <map>
#include <sstream>

namespace tsvl::test {
namespace {

using namespace vigil;
using testing::HasSubstr;

constexpr const char* SMALL_WINDOW = "window_addr_width: 6, memory_word_width: 8";

/// Notes what crosses the pins within each annotation: a beat as its data, a command or a result as its code.
class Transcript : public sim::SimulatorCallbacks {
public:
    // Never finishes by itself. It does not look at in_ready, so a command that had to wait would
    // be noted once in each cycle.
    SimProcess watch(const PacketIFCore& core) {
        while (true) {
            if (simu(core.cmd.valid).value() && simu(core.cmd.opcode).value() == OpUpdate.value())
                checks << simu(core.cmd.connectionIndex).value() << '/' << simu(core.cmd.sequenceNumber).value() << ' ';
            // A result is noted only beside a beat, as its code after the data; a beat alone, such
            // as 1234, had no check with it. The stream stays hexadecimal, but the code is already
            // text when it gets there.
            if (simu(core.outFrame.valid).value())
                outputs << std::hex << simu(core.outFrame.data).value()
                        << (simu(core.result.valid).value() ? '=' + std::to_string(simu(core.result.data).value()) : "")
                        << ' ';
            co_await onClk(core.clock);
        }
    }

    void onAnnotationStart(const utils::Rational&, const std::string& id, const std::string&) override {
        outputs << id << "( ";
    }
    void onAnnotationEnd(const utils::Rational&, const std::string&) override { outputs << ") "; }

    std::ostringstream checks, outputs;
};

TEST(PacketIFTestbench, TheDemonstrationShowsWhatItsCaptionsSay) {
    struct Case {
        CoreConfig config;
        const char* checks;
        std::vector<const char*> phrases;
    };
    // The checks read as connection/number, cut to the widths of the row: with 5 bits connection
    // 32 becomes 0 while 16 stays, and with sequence numbers of 2 bits 5 becomes 1 and 32 becomes
    // 0. The window size of 100 instead becomes 3, the largest that two bits hold. Where an index
    // folds onto 0, the captions of the first and third row name an OpDeactivate as the reason,
    // not a connection that was never activated.
    const Case cases[] = {
        {{},
         "0/5 0/5 0/32 0/1 0/1 0/1 ",
         {"size to 100 ", "connection 1;", "connection 0 with sequence number 32 (an OpDeactivate",
          "connection 0 with sequence number 1 (an OpDeactivate"}},
        {{"connection_addr_width: 6", "pipelining: minimum"},
         "0/5 0/5 16/32 32/1 32/1 32/1 ",
         {"connection 16 with sequence number 32 (the connection has not been activated).\n",
          "connection 32 with sequence number 1 (the connection has not yet been activated).\n"}},
        {{.top = "connection_addr_width: 5", .core = SMALL_WINDOW, .secondStageMemory = "readLatency: 9"},
         "0/5 0/5 16/32 0/1 0/1 0/1 ",
         {"connection 16 with sequence number 32 (the", "connection 0 with sequence number 1 (an OpDeactivate"}},
        {{"connection_addr_width: 0, sequence_number_width: 2, virtual_window_width: 2",
          "window_addr_width: 2, memory_word_width: 2"},
         "0/1 0/1 0/0 0/1 0/1 0/1 ",
         {"size to 3 ", "5) Activating (OpActivate) connection 0;", "sequence number 1 (a new", "sequence number 0 ("}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config.toYaml());
        ConfiguredDesign bench(c.config);
        const PacketIFCore core = buildPacketIFCore(bench.clock);
        std::ostringstream log, captions;
        // Declared before the simulator, which refers to it and so has to be destroyed first.
        Transcript transcript;
        PacketIFTestbench testbench(core, log);
        sim::ReferenceSimulator simulator;
        testbench.addDemonstration(simulator, {captions, captions, captions});
        simulator.addSimulationProcess([&] { return transcript.watch(core); });
        simulator.addCallbacks(&transcript);
        bench.design.postprocess();
        simulator.compileProgram(bench.design.getCircuit());
        testbench.runDemonstration();

        EXPECT_EQ(transcript.checks.str(), c.checks);
        // The same for each row, since the widths change which connection is used but not the
        // verdicts: a number above the window gives 1, its repetition 2, and a check on an
        // inactive connection 3.
        EXPECT_EQ(transcript.outputs.str(), "initialization( ) update( adde beef 1337=1 adde beef 1337=2 adde=3 ) "
                                            "update_with_config_change( affe=3 1234 affe=1 affe=2 ) ");
        for (const char* phrase : c.phrases)
            EXPECT_THAT(captions.str(), HasSubstr(phrase));
        EXPECT_EQ(log.str(), "");
    }
}

struct FuzzingRun {
    size_t numFailures;
    std::string log;
    std::string progress;
};

using Fault = void (*)(PacketIFCore&);

// The plant rewires the core after it is built and before the testbench gets it, so the testbench
// works on the changed signals. The clock scope covers logic that a plant adds. The texts are
// copied out, as the streams end with the function.
FuzzingRun fuzzCore(const CoreConfig& config, const FuzzingSettings& settings, Fault plant = nullptr) {
    ConfiguredDesign bench(config);
    const ClockScope clockScope(bench.clock);
    PacketIFCore core = buildPacketIFCore(bench.clock);
    if (plant)
        plant(core);

    std::ostringstream log, progress;
    PacketIFTestbench testbench(core, log);
    sim::ReferenceSimulator simulator;
    testbench.addFuzzing(simulator, settings);
    bench.design.postprocess();
    simulator.compileProgram(bench.design.getCircuit());
    testbench.runFuzzing(progress);
    return {testbench.getNumFailures(), log.str(), progress.str()};
}

FuzzingRun fuzz(const std::string& topSettings, const FuzzingSettings& settings, Fault plant = nullptr) {
    return fuzzCore({topSettings, SMALL_WINDOW}, settings, plant);
}

TEST(PacketIFTestbench, ASoundCorePassesTheFuzzing) {
    // The settings as they are, then a single connection with beats of one byte, then beats of six
    // symbols of 24 bits with user data.
    for (const char* top : {"", "connection_addr_width: 0, sequence_number_width: 8, frame_stream: {data_width: 8}",
                            "frame_stream: {data_width: 144, dataBitsPerSymbol: 24, userdata_width: 3}"}) {
        const FuzzingRun run = fuzz(top, {.numBatches = 3, .numCyclesPerBatch = 500, .reportProgress = true});
        EXPECT_EQ(run.numFailures, 0) << top << '\n' << run.log;
        EXPECT_THAT(run.log, HasSubstr("\nFuzzing test batch: 2, seed: "));
        // The expression has to match the whole text, so nothing else may be written between the
        // progress reports.
        EXPECT_THAT(run.progress, testing::MatchesRegex("Running extensive test:\n(\r    Progress: [0-9.]+ % +)+\n"));
    }

    // Without batches not even a heading may appear.
    const FuzzingRun skipped = fuzz("", {.numBatches = 0, .numCyclesPerBatch = 0, .reportProgress = true});
    EXPECT_EQ(skipped.log + skipped.progress, "");
}

TEST(PacketIFTestbench, DoesNotTakeASlowCoreOrAShortRunForAStoppedCore) {
    // Delays that could pass for a standstill: batches of just 1 and 7 cycles, and a memory whose
    // reads take 30.
    const std::pair<CoreConfig, uint64_t> cases[] = {
        {withLatencies("minimum", 0), 1000},
        {withLatencies("moderate", 2), 1},
        {withLatencies("moderate", 2), 7},
        {{.core = SMALL_WINDOW, .secondStageMemory = external(30)}, 500},
        // Its reset takes far longer than any answer may.
        {{"connection_addr_width: 10", SMALL_WINDOW}, 200},
    };
    for (const auto& [config, numCycles] : cases) {
        const FuzzingRun run = fuzzCore(config, {.numCyclesPerBatch = numCycles});
        EXPECT_EQ(run.numFailures, 0) << config.toYaml() << run.log;
    }
}

TEST(PacketIFTestbench, CountsEachLineOfAPlantedFault) {
    // The newline makes the condition end there, so a longer one that begins alike does not match.
    const auto failed = [](const std::string& condition) { return HasSubstr("failed: " + condition + '\n'); };
    // Which sign of one stopped stream comes first depends on the draws: a beat or check that leaves without its
    // partner, or one whose partner never comes in time.
    const auto stopped =
        testing::AnyOf(failed("beats and results leave the core as they came in"), failed("the core answers in time"));
    // The first fault flips the top bit of the code, so that 7 becomes 3; the second leaves that
    // bit undefined, so the mask of defined bits is no longer 7. A stuck bit such as data[15]
    // shows only in beats that should carry the other value, which the random traffic has to
    // supply. With both valid signals low nothing leaves the core, so only the time limit can
    // notice. The last fault is an assertion in the design itself, whose message has to reach the
    // log in the same form.
    const std::pair<Fault, testing::Matcher<const std::string&>> faults[] = {
        {[](PacketIFCore& core) { core.result.data ^= "b100"; }, failed("value == outCode")},
        {[](PacketIFCore& core) { core.result.data[2] = 'x'; }, failed("simu(m_out.code).defined() == 7")},
        {[](PacketIFCore& core) { core.outFrame.data[15] = '1'; }, failed("expected == data")},
        {[](PacketIFCore& core) { core.outFrame.empty = 0; }, failed("expected == data")},
        {[](PacketIFCore& core) { core.outFrame.startofpacket = '0'; }, failed("simu(m_stream.startofpacket) == 1")},
        {[](PacketIFCore& core) { core.result.valid = '0'; }, stopped},
        {[](PacketIFCore& core) { core.outFrame.valid = '0'; }, stopped},
        {[](PacketIFCore& core) { core.result.valid = core.outFrame.valid = '0'; }, failed("the core answers in time")},
        {[](PacketIFCore& core) { core.inReady = core.result.valid = core.outFrame.valid = '0'; },
         failed("the core answers in time")},
        {[](PacketIFCore& core) { assertTap(!core.result.valid) << "no result wanted"; }, failed("no result wanted")},
    };
    for (const auto& [fault, condition] : faults) {
        const FuzzingRun run = fuzz("sequence_number_width: 16", {.numCyclesPerBatch = 256}, fault);
        EXPECT_THAT(run.log, condition);

        size_t numLines = 0;
        for (size_t at = 0; (at = run.log.find("failed: ", at)) != std::string::npos; ++at)
            ++numLines;
        // Counter and log have to agree, also for the assertion in the design.
        EXPECT_EQ(run.numFailures, numLines) << run.log;
    }
}

TEST(PacketIFTestbench, RefusesWhatItCannotSimulate) {
    EXPECT_ERROR(utils::DesignError, "num_cycles_per_batch", fuzz("", {.numCyclesPerBatch = 0}));
    EXPECT_ERROR(utils::DesignError, "num_batches", fuzz("", {.numBatches = UINT64_MAX}));
    EXPECT_ERROR(utils::DesignError, "dataBitsPerSymbol 4", fuzz("frame_stream: {dataBitsPerSymbol: 4}", {}));
    EXPECT_ERROR(utils::DesignError, "dataBitsPerSymbol 12",
                 fuzz("frame_stream: {dataBitsPerSymbol: 12, data_width: 24}", {}));
    // A result that is valid without any check having come in raises an exception instead of
    // counting as a failure.
    EXPECT_ERROR(utils::InternalError, "processed", fuzz("", {}, [](PacketIFCore& core) { core.result.valid = '1'; }));
}

TEST(FuzzingSettings, CountUpTo2To48CyclesAndNoMore) {
    hlim::Circuit circuit;
    const hlim::Clock& clock = *circuit.createClock<hlim::RootClock>("clk", hlim::ClockRational(100'000'000));
    constexpr uint64_t MOST = uint64_t{1} << 48;
    constexpr uint64_t ROOT = uint64_t{1} << 24;
    const std::pair<uint64_t, uint64_t> accepted[] = {{MOST, 1}, {1, MOST}, {ROOT, ROOT}};
    for (const auto& [batches, cycles] : accepted)
        EXPECT_EQ(fuzzingCycles(clock, {.numBatches = batches, .numCyclesPerBatch = cycles}), MOST) << batches;
    // The accepted pairs multiply to exactly 2^48, and these go just beyond it: 2^24 + 1 times
    // 2^24 is 2^48 + 2^24.
    const std::pair<uint64_t, uint64_t> refused[] = {{MOST + 1, 1}, {1, MOST + 1}, {ROOT + 1, ROOT}, {ROOT, ROOT + 1}};
    for (const auto& [batches, cycles] : refused)
        EXPECT_ERROR(utils::DesignError, "is more than can be simulated",
                     fuzzingCycles(clock, {.numBatches = batches, .numCyclesPerBatch = cycles}));
}

TEST(CommandOnlyTestbench, PassesASoundCoreAndFailsAWrongOne) {
    for (const bool wrong : {false, true}) {
        ConfiguredDesign bench;
        CommandOnlyCore core = buildCommandOnlyCore(bench.clock);
        // The wrong core answers each check with the same code, so it fails as soon as the verdict
        // should be another.
        if (wrong)
            core.result.code = PassAboveWindow.constant();

        std::ostringstream log;
        sim::ReferenceSimulator simulator;
        CommandOnlyTestbench testbench(core, simulator, log);
        bench.design.postprocess();
        simulator.compileProgram(bench.design.getCircuit());
        testbench.run({.numBatches = 3, .numCyclesPerBatch = 100});
        EXPECT_EQ(testbench.getNumFailures() != 0, wrong) << log.str();
    }
}

TEST(CommandOnlyTestbench, FailsARunInWhichTheClockNeverTicked) {
    // Without a reset, and without batches, nothing would run.
    ConfiguredDesign bench({.clock = "reset_type: NONE"});
    const CommandOnlyCore core = buildCommandOnlyCore(bench.clock);
    std::ostringstream log;
    sim::ReferenceSimulator simulator;
    CommandOnlyTestbench testbench(core, simulator, log);
    bench.design.postprocess();
    simulator.compileProgram(bench.design.getCircuit());
    // With reset cycles the clock would tick during the reset, and the run would not be an empty
    // one.
    ASSERT_EQ(bench.clock.getClk()->getMinResetCycles(), 0U);
    testbench.run({.numBatches = 0});
    EXPECT_EQ(testbench.getNumFailures(), 1U);
    EXPECT_EQ(log.str(), "failed: the fuzzing ran a cycle of the clock\n");
}

TEST(AntiReplayVerifier, ShowsItsVerdictOnPinsAndKnowsWhichCodesItHasNotSeen) {
    ConfiguredDesign bench;
    const ClockScope clockScope(bench.clock);
    const CommandOnlyCore core = buildCommandOnlyCore(bench.clock);
    std::ostringstream log;
    FailureLog failures(log);
    AntiReplayFuzzer fuzzer(bench.clock, core.cmd);
    AntiReplayVerifier verifier(bench.clock, core.cmd, core.result, core.settings.windowSize(), /*createPins=*/true,
                                failures);
    fuzzer.initializeConnection(0);
    // The last number lies 8999 below the highest, so its code is 0, and the pins still show it at
    // the end.
    for (const uint64_t number : {9000, 9000, 1})
        fuzzer.update(0, number);

    sim::ReferenceSimulator simulator;
    simulator.addSimulationProcess(std::ref(fuzzer));
    // The reference makes the simulator run this very object, which is asked for its counts
    // afterwards.
    simulator.addSimulationProcess(std::ref(verifier));
    bench.design.postprocess();
    // Compiles the circuit and powers it on by itself, so only the postprocessing has to come
    // before.
    bench.run(simulator, 30);

    std::map<std::string, std::string> pins;
    for (const auto& node : bench.design.getCircuit().getNodes())
        if (node->is<hlim::Node_Pin>() && node->getName().starts_with("verify_"))
            pins[node->getName()] = stateToText(simulator.getValueOfOutput({node.get(), 0}));
    // A pin that does not exist reads from the map as an empty string and fails the comparison.
    EXPECT_EQ(pins["verify_code"], "000");
    EXPECT_EQ(pins["verify_ok"], "1");
    // Three checks cannot cover all codes. The log begins with 5, the code of numbers between the
    // two windows, which did not come up here.
    EXPECT_ERROR(utils::InternalError, "minOccurances", verifier.checkAllReturnCodesCovered(1));
    EXPECT_THAT(log.str(), testing::StartsWith("The opcode 5 only occured 0 times"));
}

} // namespace
} // namespace tsvl::test
