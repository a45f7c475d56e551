/*
 * Runs small circuits in the reference simulator while a MemoryTraceRecorder or a VCDSink listens,
 * and compares what was recorded with known values. The random test gathers the simulator's own
 * values in a Waves object and looks for them in the in-memory trace, in the VCD file and in that
 * file after a trip through GTKWave's converters. The other tests pin the exact VCD text, the
 * choice and naming of signals, and the errors. Signals have to be added between building a Bench
 * and calling its start(), because addSignal fails once the simulation runs. A file is read back
 * only after its sink has finished.
 */
#include "support/Command.h"
#include "support/Errors.h"
#include "support/Files.h"
#include "tsvl/files/FileError.h"
#include "tsvl/files/OutputSet.h"
#include "tsvl/hlim/coreNodes/Node_Pin.h"
#include "tsvl/hlim/support/RandomCircuit.h"
#include "tsvl/hlim/supportNodes/Node_Memory.h"
#include "tsvl/hlim/supportNodes/Node_SignalTap.h"
#include "tsvl/simulation/ReferenceSimulator.h"
#include "tsvl/simulation/waveformFormats/MemoryTraceRecorder.h"
#include "tsvl/simulation/waveformFormats/VCDFile.h"
#include "tsvl/simulation/waveformFormats/VCDSink.h"
#include "tsvl/state/support/StateText.h"

#include <gmock/gmock.h>

namespace tsvl::test {
namespace {

using namespace hlim;
using namespace sim;
using testing::ContainsRegex;
using testing::HasSubstr;
using utils::DesignError;
using utils::InternalError;
using utils::Rational;

// In seconds, so a period is 10 ns. With the 1 ps unit of the VCD file, clock edges are expected
// at multiples of 5000.
const Rational PERIOD(1, 100'000'000);

// Seconds times 10^12, so PERIOD becomes 10000.
uint64_t picoseconds(const Rational& time) {
    return utils::rational_cast<uint64_t>(time * uint64_t{1'000'000'000'000});
}

/// For each signal by name, the times in picoseconds at which it takes a new value. Signals start out undefined.
class Waves {
public:
    // Compares with the entry of the latest time, so calls for one signal must come in order of
    // time. The first value is compared with as many 'X' as it has bits: X, 0, 0, 1 leaves only
    // the changes to 0 and 1. A signal that stays undefined still gets an entry, with no changes
    // in it.
    void set(const std::string& name, uint64_t time, const std::string& bits) {
        auto& changes = m_changes[name];
        if (bits != (changes.empty() ? std::string(bits.size(), 'X') : changes.rbegin()->second))
            changes[time] = bits;
    }

    /// Signals that only `actual` has are ignored.
    void expectContainedIn(Waves actual) const {
        // `actual` is a copy, so operator[] may add to it. A name it lacks yields an empty
        // history, which differs from any expected history that has changes.
        for (const auto& [name, changes] : m_changes)
            EXPECT_EQ(actual.m_changes[name], changes) << name;
    }

private:
    // Signal name to time to bits. The inner map is sorted by time, which is why its last element
    // is the current value.
    std::map<std::string, std::map<uint64_t, std::string>> m_changes;
};

// Reads the declarations first, to learn which names belong to each code, and then the value
// changes. It relies on blanks between tokens and on names without blanks.
Waves parseVcd(const std::string& text) {
    Waves waves;
    // Several names may be declared with the same code, and a change then counts for each of them.
    std::multimap<std::string, std::string> namesByCode;
    std::istringstream tokens(text);
    std::string token;
    // In `$var wire 1 # state $end` the two reads into `token` pass over the type and the width,
    // after which `#` is the code and `state` the name.
    while (tokens >> token && token != "$enddefinitions")
        if (std::string code, name; token == "$var" && tokens >> token >> token >> code >> name)
            namesByCode.emplace(code, name);

    // Changes ahead of the first time line, such as those under `$dumpvars`, belong to time 0.
    for (uint64_t time = 0; tokens >> token;) {
        if (token[0] == '#')
            time = std::stoull(token.substr(1));
        // Passes over time lines and keywords. The identifier code `#` is not mistaken for a time:
        // in `b1 #` it is read together with its vector below, and in a scalar change the value
        // comes first.
        if (token[0] == '#' || token[0] == '$')
            continue;

        // A scalar such as `0%` is split into value and code. For `bX00000101 !` the split yields
        // `b` and the digits, so the digits move to `bits` and the code is the next token.
        std::string bits = token.substr(0, 1), code = token.substr(1);
        if (bits == "b") {
            bits = code;
            tokens >> code;
        }
        // VCD allows either case for undefined bits, while Waves compares with the upper-case X of
        // stateToText.
        std::ranges::replace(bits, 'x', 'X');
        for (auto [name, end] = namesByCode.equal_range(code); name != end; ++name)
            waves.set(name->second, time, bits);
    }
    return waves;
}

// An event lists only the signals that changed. Each value lies in the shared `trace.data` at the
// offset given by the change, and its width comes from the signal.
Waves readTrace(const MemoryTrace& trace) {
    Waves waves;
    for (const MemoryTrace::Event& event : trace.events)
        for (const auto [sigIdx, dataOffset] : event.changes)
            waves.set(trace.signals[sigIdx].name, picoseconds(event.timestamp),
                      stateToText(trace.data.extract(dataOffset, trace.signals[sigIdx].width)));
    return waves;
}

/// A circuit with a simulator, and a place for its VCD file.
template<class Builder = GraphBuilder>
struct Bench : Builder {
    // Has to be declared before `vcdPath`, whose initializer uses it.
    TempDir dir;
    std::filesystem::path vcdPath = dir / "waves.vcd";
    ReferenceSimulator simulator;

    template<class... Arguments>
    explicit Bench(Arguments... arguments) : Builder(arguments...) {
        // The name appears as the outermost scope of the VCD file. `this->` is needed because the
        // base class depends on the template parameter.
        this->circuit.getRootNodeGroup()->setName("top");
    }

    // Recorders and their signals have to be in place before this call.
    void start() {
        simulator.compileProgram(this->circuit);
        simulator.powerOn();
    }

    // `bits` is written with the most significant bit first. The circuit is reevaluated at once,
    // without moving the time on.
    void drive(NodePort pin, std::string_view bits) {
        simulator.simProcSetInputPin(nodeCast<Node_Pin>(pin.node), stateFromText(bits));
        simulator.reevaluate();
    }

    /// The file from the line `firstLine` on.
    std::string readVcdFrom(std::string_view firstLine) const {
        // Lets a test pass over the date, which differs from run to run. If the line is missing,
        // substr throws std::out_of_range and the test fails.
        const std::string text = readFile(vcdPath);
        return text.substr(text.find(firstLine));
    }
};

TEST(Waveforms, GtkWaveAndTheTraceShowWhatTheSimulatorHeldAtEveryCommit) {
    for (const uint64_t seed : {1, 2, 3}) {
        Bench<RandomCircuit> bench(seed, RandomCircuitOptions{.numOperations = 200, .groups = true});
        // A second pin on the value of the first input, so that two names have to show the same
        // changes.
        bench.output({bench.inputs[0], 0}, "twin_of_an_input");
        MemoryTrace trace;
        MemoryTraceRecorder recorder(trace, bench.circuit, bench.simulator);
        VCDSink sink(bench.circuit, bench.simulator, bench.vcdPath);
        recorder.addAllPins();
        sink.addAllPins();
        bench.start();

        std::vector<Node_Pin*> pins = bench.inputs;
        pins.insert(pins.end(), bench.outputs.begin(), bench.outputs.end());
        Waves expected, expectedVectors;
        for (int step = 0; step < 60; ++step) {
            const std::vector<BitVectorState> stimulus = bench.nextStimulus();
            // Even steps drive inputs 0, 2, 4 and so on, odd steps the others, so about half of
            // the inputs keep their value in each step.
            for (size_t i = step % 2; i < stimulus.size(); i += 2)
                bench.simulator.simProcSetInputPin(bench.inputs[i], stimulus[i]);
            // Time and values are taken before advanceEvent() moves the simulation on, so they
            // belong together.
            const uint64_t now = picoseconds(bench.simulator.getCurrentSimulationTime());
            for (Node_Pin* pin : pins) {
                // An input pin is the source of its value, whereas an output pin shows the value
                // of its driver.
                const NodePort value = pin->isInputPin() ? NodePort{pin, 0} : pin->getDriver(0);
                const std::string bits = stateToText(bench.simulator.getValueOfOutput(value));
                expected.set(pin->getName(), now, bits);
                if (outputIsBVec(value))
                    expectedVectors.set(pin->getName(), now, bits);
            }
            bench.simulator.advanceEvent();
        }
        // Only 94 characters, '!' to '~', serve as codes, so more than 100 signals cannot do with
        // one character each.
        EXPECT_GT(trace.signals.size(), 100u) << "too few for identifier codes of two characters";
        // Until it is complete, the file grows under a temporary name beside its place.
        uintmax_t written = 0;
        for (const auto& item : std::filesystem::directory_iterator(bench.dir.path()))
            if (item.path().filename().string().starts_with(".waves.vcd."))
                written += item.file_size();
        EXPECT_GT(written, 0u) << "the whole run is held in memory";
        // Has to precede reading `waves.vcd`, since until then the text is under the temporary
        // name.
        sink.finish();

        expected.expectContainedIn(readTrace(trace));
        expected.expectContainedIn(parseVcd(readFile(bench.vcdPath)));
        // Has an independent reader judge the file. Anything the converter prints counts as a
        // complaint, and without its result the next step would have no input.
        ASSERT_EQ(runCommand({"vcd2fst", "waves.vcd", "waves.fst"}, bench.dir.path()).output(), "");
        // This converter drops a scalar's upper-case X, although the standard allows it.
        expectedVectors.expectContainedIn(parseVcd(runCommand({"fst2vcd", "waves.fst"}, bench.dir.path()).out));
    }
}

TEST(VCDSink, WritesTheFormatLineByLine) {
    Bench bench;
    Clock* clock = bench.clock();
    clock->setName("my clock");
    clock->getRegAttribs().resetActive = RegisterAttributes::Active::LOW;
    // Together with the low-active reset this explains `0&` at the start and `1&` at 10000 ps,
    // after one period.
    clock->setMinResetCycles(1);
    const NodePort data = bench.input(9, "data"), valid = bench.inputBit("valid");
    // What is created from here on belongs to the child group, so the register's output pin is
    // declared in scope `inner0` while the two inputs stay in `top`.
    bench.group = bench.group->addChildNodeGroup(NodeGroup::ENTITY);
    bench.group->setName("inner");
    // A slice of width 1 is still a vector, so its change is expected as `b1 #`, while the single
    // bit `valid` is written without the `b` and the blank.
    const NodePort state = bench.reg(clock, bench.slice(data, 0, 1));
    bench.output(state, "state");

    VCDSink sink(bench.circuit, bench.simulator, bench.vcdPath, bench.dir / "log");
    sink.addAllPins();
    // Belongs to no group, so it is expected in a `__hidden` scope of its own beside `top`.
    sink.addSignal(bench.constantBit('1'), true, nullptr, "loose");
    bench.start();
    // The undefined top bit has to be kept in the written vector. Bit 0 is 1, which the register
    // shows from the edge at 20000 ps on.
    bench.drive(data, "X00000101");
    bench.drive(valid, "0");
    bench.simulator.advance(PERIOD);
    bench.drive(valid, "X");
    // One and a half periods after 10000 ps end at 25000 ps, so the clock edge at that time is the
    // last change in the file.
    bench.simulator.advance(PERIOD * uint64_t{3} / uint64_t{2});
    sink.finish();

    EXPECT_EQ(readFile(bench.dir / "log"), "");
    // Only the shape of the date can be checked. The exact comparison below begins at the version.
    EXPECT_THAT(readFile(bench.vcdPath), ContainsRegex("^\\$date\n[0-9]{4}-[-0-9]{5} [:0-9]{8}\n\\$end\n\\$version"));
    // Codes follow the order in which the signals were added, with clock and reset last, while the
    // declarations are grouped by scope. `state` is still undefined at the start, so it has no
    // line under `$dumpvars`.
    EXPECT_EQ(bench.readVcdFrom("$version"), R"($version
Tesvel simulation output
$end
$timescale
1ps
$end
$scope module top $end
$scope module inner0 $end
$var wire 1 # state $end
$scope module __hidden $end
$upscope $end
$upscope $end
$var wire 9 ! data $end
$var wire 1 " valid $end
$scope module __hidden $end
$upscope $end
$upscope $end
$scope module __hidden $end
$var wire 1 $ loose $end
$upscope $end
$scope module clocks $end
$var wire 1 % my_clock $end
$var wire 1 & reset $end
$upscope $end
$enddefinitions $end
$dumpvars
1%
0&
bX00000101 !
0"
1$
#5000
0%
#10000
1%
1&
X"
#15000
0%
#20000
1%
b1 #
#25000
0%
)");
}

// The 94 codes of one character run out at in93, which gets `~`. Then in94 is `!!`, in95 steps the
// first character to `"!`, and after 94 such steps in188 is the first to move the second
// character, giving `!"`.
TEST(VCDSink, IdentifierCodesCountWithTheFirstCharacterFastest) {
    Bench bench;
    for (int i = 0; i < 189; ++i)
        bench.inputBit();
    {
        // Nobody calls finish() here: the sink ends with this scope, and the file has to be
        // complete by then for the checks below.
        VCDSink sink(bench.circuit, bench.simulator, bench.vcdPath);
        sink.addAllPins();
        bench.start();
        bench.simulator.commitState();
    }
    for (const char* declaration : {" ~ in93 ", " !! in94 ", " \"! in95 ", " !\" in188 "})
        EXPECT_THAT(readFile(bench.vcdPath), HasSubstr(declaration));
}

TEST(VCDSink, TimesAreExactPicosecondsRoundedDown) {
    const TempDir dir;
    // 3/2'000'000'000 s are exactly 1500 ps, and a third of a picosecond becomes 0. The last time
    // has 31 digits in picoseconds, far more than 64 bits can hold, so a plain 64-bit product
    // would wrap.
    const std::pair<Rational, const char*> cases[] = {
        {0, "#0\n"},
        {{3, 2'000'000'000}, "#1500\n"},
        {{1, 3'000'000'000'000}, "#0\n"},
        {{123'456'789'011, 133'333'333'333}, "#925925917584\n"},
        {{1'000'000'007, 1'000'000'000}, "#1000000007000\n"},
        {{UINT64_MAX, 2}, "#9223372036854775807500000000000\n"},
    };
    for (const auto& [time, line] : cases) {
        utils::OutputSet outputs(std::vector<std::filesystem::path>{dir / "time.vcd"});
        VCDFile file(outputs, dir / "time.vcd");
        file.writeTime(time);
        file.close();
        EXPECT_EQ(readFile(dir / "time.vcd"), line);
    }
}

TEST(VCDSink, ReportsWhatKeepsItFromWriting) {
    Bench bench;
    const std::string directory = bench.dir.path().string();
    // As any other file that cannot be opened.
    EXPECT_ERROR(utils::FileError, "cannot open '" + directory + "' for writing",
                 VCDSink(bench.circuit, bench.simulator, directory));
    // The log file is opened in the constructor too, and reports the same error as the VCD file.
    EXPECT_ERROR(utils::FileError, "cannot open '" + directory + "' for writing",
                 VCDSink(bench.circuit, bench.simulator, bench.vcdPath, directory));

    // On Linux this device can be opened but fails each write for lack of space, so the error
    // appears only when text is written out.
    VCDSink full(bench.circuit, bench.simulator, "/dev/full");
    VCDSink nameless(bench.circuit, bench.simulator, bench.vcdPath);
    // The new group never gets an instance name, which is noticed only at the first commit.
    nameless.addSignal(bench.inputBit(), false, bench.group->addChildNodeGroup(NodeGroup::AREA));
    bench.start();
    EXPECT_ERROR(InternalError, "getInstanceName().empty()", bench.simulator.commitState());
    EXPECT_ERROR(std::runtime_error, "/dev/full", full.finish());
}

/// The names of what `choose` has a recorder track in a circuit with one of everything.
std::string trackedNames(const std::function<void(WaveformRecorder&)>& choose) {
    Bench bench;
    const NodePort in = bench.input(2, "in");
    // Three signals on the same driver: one with a given name, one with an inferred name and one
    // with none.
    const NodePort named = bench.signal(in, "named"), inferred = bench.signal(in), unnamed = bench.signal(in);
    inferred.node->setInferredName("inferred");
    bench.output(named, "out");
    bench.output(named, "twin");
    // Pins of width 0. addAllPins is expected to leave both out, while addAllOutPins includes
    // `empty_out`.
    bench.output(bench.input(0, "empty_in"), "empty_out");
    // Has no driver and so no value to show; none of the expected lists contains it.
    bench.output({}, "open");
    for (const auto level : {Node_SignalTap::LVL_SILENT, Node_SignalTap::LVL_DEBUG}) {
        auto* tap = bench.create<Node_SignalTap>();
        tap->setName("tap");
        tap->setLevel(level);
        tap->addInput(level == Node_SignalTap::LVL_SILENT ? unnamed : in);
    }

    MemoryTrace trace;
    MemoryTraceRecorder recorder(trace, bench.circuit, bench.simulator);
    // The choice has to be made before start(). The names are read after the first commit, in the
    // order in which the recorder lists its signals.
    choose(recorder);
    bench.start();
    bench.simulator.commitState();

    std::string names;
    for (const MemoryTrace::Signal& signal : trace.signals)
        names += signal.name + ' ';
    return names;
}

// The lists also fix the order and the absence of duplicates: after addAllOutPins, addAllPins adds
// just `in`. Passing true to addAllSignals brings in the unnamed signal and appends an id to each
// name.
TEST(WaveformRecorder, ChoosesAndNamesSignals) {
    EXPECT_EQ(trackedNames([](auto& r) { r.addAllPins(); }), "in out twin ");
    EXPECT_EQ(trackedNames([](auto& r) { r.addAllOutPins(), r.addAllPins(); }), "out twin empty_out in ");
    EXPECT_EQ(trackedNames([](auto& r) { r.addAllNamedSignals(false); }), "named ");
    EXPECT_EQ(trackedNames([](auto& r) { r.addAllSignals(true); }), "named_id_1 inferred_id_2 unnamed_id_3 ");
    EXPECT_EQ(trackedNames([](auto& r) { r.addAllTaps(), r.addAllSignals(false); }), "tap named inferred ");
}

TEST(WaveformRecorder, TracksOnlyValuesAndOnlyFromTheStart) {
    Bench bench;
    MemoryTrace trace;
    MemoryTraceRecorder recorder(trace, bench.circuit, bench.simulator);
    // This output only expresses an order between memory accesses and carries no bits that could
    // be recorded.
    const NodePort dependency{bench.create<Node_Memory>(), Node_Memory::Outputs::READ_DEPENDENCY};
    EXPECT_ERROR(InternalError, "!hlim::outputIsDependency(np)", recorder.addSignal(dependency, false, nullptr));

    const NodePort notCompiled = bench.constant("1"), compiled = bench.constant("10");
    recorder.addSignal(notCompiled, false, nullptr);
    recorder.addSignal(compiled, false, nullptr);
    // Only `compiled` is asked for, so the other signal keeps its index 0 but gets no value. The
    // single change in the first event therefore has index 1.
    bench.simulator.compileProgram(bench.circuit, {compiled});
    bench.simulator.powerOn();
    bench.simulator.commitState();
    ASSERT_EQ(trace.events.at(0).changes.size(), 1u);
    EXPECT_EQ(trace.events[0].changes[0].sigIdx, 1u);
    EXPECT_ERROR(InternalError, "before the simulation runs", recorder.addSignal(bench.input(1), false, nullptr));
}

TEST(WaveformRecorder, AnOutputPinShowsWhatDrivesItWhenTheSimulationStarts) {
    Bench bench;
    const NodePort formerDriver = bench.constant("01");
    Node_Pin* pin = bench.output(formerDriver, "out");
    MemoryTrace trace;
    MemoryTraceRecorder recorder(trace, bench.circuit, bench.simulator);
    recorder.addAllPins();
    // The driver changes after the pin was added. The expected value is the inverse of "01", so
    // the driver must be looked up at the start and not when the pin is added.
    pin->connect(bench.logic(Node_Logic::NOT, formerDriver));
    bench.start();
    bench.simulator.commitState();

    Waves expected;
    expected.set("out", 0, "10");
    expected.expectContainedIn(readTrace(trace));
}

TEST(MemoryTraceRecorder, RecordsTicksClocksAndAnnotations) {
    Bench bench;
    bench.output(bench.reg(bench.clock(), bench.input(1)));
    bench.clock()->setName("idle");
    MemoryTrace trace;
    // Present before the recorder is set up. The last check expects that ending it fails, so the
    // annotations of an earlier run must be gone by then.
    trace.annotations["of an earlier run"];
    MemoryTraceRecorder recorder(trace, bench.circuit, bench.simulator);
    recorder.addAllOutPins();
    bench.start();
    bench.simulator.advance(PERIOD);

    ASSERT_EQ(trace.signals.size(), 3u);
    EXPECT_FALSE(trace.signals[0].isBool);
    EXPECT_EQ(trace.signals[2].clock->getName(), "idle");
    EXPECT_EQ(trace.events.size(), 3u);
    Waves expected;
    // Records no change, because signals start out undefined, but it does make an entry. The
    // comparison thus demands that `idle` never changes in the trace.
    expected.set("idle", 0, "X");
    // The trace holds no value for the clock before its first edge, half a period after the start.
    expected.set("clk", 5'000, "0");
    expected.set("clk", 10'000, "1");
    expected.expectContainedIn(readTrace(trace));

    bench.simulator.annotationStart(1, "update", "first");
    bench.simulator.annotationStart(2, "update", "second");
    // Ends the range that was started last under this name. The first one keeps the end 0.
    bench.simulator.annotationEnd(3, "update");
    const auto& ranges = trace.annotations.at("update").ranges;
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_TRUE(ranges[0].desc == "first" && ranges[0].start == 1 && ranges[0].end == 0);
    EXPECT_TRUE(ranges[1].desc == "second" && ranges[1].start == 2 && ranges[1].end == 3);
    EXPECT_ERROR(DesignError, "it != m_trace.annotations.end() Hint: Ending an annotation that never started!",
                 bench.simulator.annotationEnd(3, "of an earlier run"));
}

} // namespace
} // namespace tsvl::test
