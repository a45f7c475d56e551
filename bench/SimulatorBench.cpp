// Prints the cycles a second that the simulator reaches on a synthetic pipeline of a few thousand nodes.

#include "support/Files.h"
#include "tsvl/hlim/coreNodes/Node_Pin.h"
#include "tsvl/hlim/support/GraphBuilder.h"
#include "tsvl/hlim/support/HookEvaluator.h"
#include "tsvl/simulation/support/ProcessRunner.h"
#include "tsvl/simulation/waveformFormats/VCDSink.h"

#include <algorithm>
#include <ctime>
#include <iomanip>
#include <iostream>
#include <random>

using namespace tsvl;
using namespace tsvl::hlim;

namespace {

/// Stages that mix a 64-bit number with a 128-bit bitmap. While `enable` is set, nearly every node changes each cycle.
class Pipeline : public test::GraphBuilder {
public:
    // Members are initialized in the order of their declaration, so the inputs have to stay above
    // `number`, `bitmap` and `m_flag`, which start from them.
    Clock* const clk = clock();
    const NodePort enable = inputBit();
    const NodePort numberIn = input(64);
    NodePort number = numberIn;
    NodePort bitmap = concat({numberIn, logic(Node_Logic::NOT, numberIn)});

    // Each stage takes `number`, `bitmap` and `m_flag` from the one before and overwrites them
    // with its own results, so after the constructor these members name the last stage's outputs.
    Pipeline() {
        group->setName("pipeline");
        for (size_t stage = 0; stage < 24; ++stage) {
            // Stages 3, 9, 15 and 21 get a memory.
            if (stage % 6 == 3)
                addMemory();
            // The salt runs from 0 to 23 + 7 * 3 = 44 and moves the bit positions from round to
            // round. `addRound` needs it to be 61 at most, as it slices three bits of a 64-bit
            // value from there on.
            for (size_t round = 0; round < 4; ++round)
                addRound(stage + 7 * round);
            number = signal(reg(clk, number, constant(stage, 64), enable));
            bitmap = signal(reg(clk, bitmap, concat({constant(0, 64), constant(1, 64)}), enable));
            m_flag = signal(reg(clk, m_flag, constantBit('0'), enable));
        }
        output(number);
        output(bitmap);
        output(m_flag);
    }

    [[nodiscard]] size_t countWorkingNodes() const {
        return std::ranges::count_if(circuit.getNodes(), [](const std::unique_ptr<BaseNode>& node) {
            return !node->is<Node_Signal>() && !node->is<Node_Constant>();
        });
    }

private:
    void addRound(size_t salt) {
        const NodePort low = signal(slice(bitmap, 0, 64));
        const NodePort sum = signal(arithmetic(Node_Arithmetic::ADD, number, slice(bitmap, 1 + salt, 64)));
        const NodePort below = signal(compare(Node_Compare::LT, sum, low));
        const NodePort same = signal(compare(Node_Compare::EQ, slice(sum, salt, 3), slice(low, 0, 3)));
        for (size_t i = 0; i < 3; ++i) {
            const NodePort gate = logic(i % 2 ? Node_Logic::OR : Node_Logic::AND, bit(number, salt + i), below);
            m_flag = signal(logic(Node_Logic::XOR, m_flag, gate));
        }
        // Moves the lowest 1 + salt bits to the other end. The two widths, 127 - salt and 1 +
        // salt, add up to 128 for each salt.
        const NodePort rotated = signal(concat({slice(bitmap, 1 + salt, 127 - salt), slice(bitmap, 0, 1 + salt)}));
        const NodePort mixed = signal(logic(Node_Logic::XOR, rotated, concat({sum, number})));
        bitmap = signal(mux(same, {mux(m_flag, {mixed, rotated}), logic(Node_Logic::NOT, mixed)}));
        number = signal(mux(slice(low, salt, 2), {sum, arithmetic(Node_Arithmetic::SUB, sum, low), low, number}));
    }

    void addMemory() {
        // 1024 words of 128 bits take 16384 bytes, and the state's size is given in bytes. The ten
        // address bits of each port reach exactly these words.
        const std::vector<uint8_t> content(1024 * 128 / 8, 0x5a);
        Node_Memory* storage = memory(sim::createDefaultBitVectorState(content.size(), content.data()));
        const NodePort stored = readPort(storage, clk, slice(number, 0, 10), 128);
        // Bits 0 to 9 of `number` address the read, 10 to 19 the write, and 20 to 26 give a
        // rotation of 0 to 127. The write port has to be made before `bitmap` is replaced, as it
        // stores the value from before the mixing.
        writePort(storage, clk, slice(number, 10, 10), bitmap, m_flag, enable);
        bitmap =
            logic(Node_Logic::XOR, stored, shift(Node_Shift::LEFT, Node_Shift::ROTATE, bitmap, slice(number, 20, 7)));
    }

    NodePort m_flag = enable;
};

/// Processor time, the best of several runs: the figure should not depend on what else the machine does.
template<class Run>
void report(const char* work, size_t numCycles, Run&& run) {
    std::clock_t best = std::numeric_limits<std::clock_t>::max();
    for (size_t attempt = 0; attempt < 5; ++attempt) {
        const std::clock_t start = std::clock();
        run(numCycles);
        best = std::min(best, std::clock() - start);
    }
    // Multiplying first keeps the integer division precise: at 1,000,000 clocks a second, 20,000
    // cycles in 500,000 clocks give 40,000 cycles/s.
    std::cout << std::setw(10) << numCycles * CLOCKS_PER_SEC / best << " cycles/s  " << work << '\n';
}

/// Reading between the assignments makes a cycle settle three times, as it does under several processes.
void simulate(Pipeline& pipeline, size_t numCycles, size_t enabledOneIn, bool writeVcd = false) {
    test::ProcessRunner runner(pipeline.circuit);
    // Declared ahead of the sink, so that it is destroyed after the sink that writes into it.
    const test::TempDir dir;
    std::optional<sim::VCDSink> vcd;
    if (writeVcd)
        vcd.emplace(pipeline.circuit, runner.simulator, dir / "pins.vcd").addAllPins();

    // The default seed gives every attempt the same numbers, so attempts differ in time but not in
    // work.
    std::mt19937_64 random;
    runner.run([&]() -> SimProcess {
        for (size_t cycle = 0; cycle < numCycles; ++cycle) {
            // With 16, cycles 0, 16, 32 and so on are enabled; with 1, all are. Zero is not
            // allowed, as it is a divisor.
            const bool enabled = cycle % enabledOneIn == 0;
            sim::SigHandle{pipeline.enable} = enabled;
            TSVL_CHECK(sim::SigHandle(pipeline.number).allDefined());
            if (enabled)
                sim::SigHandle{pipeline.numberIn} = random();
            co_await sim::WaitClock(pipeline.clk);
        }
    });
}

void callAllHooks(Pipeline& pipeline, size_t numCycles) {
    test::HookEvaluator hooks(pipeline.circuit);
    std::mt19937_64 random;
    const uint8_t one = 1;
    // A state is made of whole bytes, so the single bit for the pin is cut out of one. It is set
    // once and stays on for all cycles.
    hooks.setInput(pipeline.enable.node, sim::createDefaultBitVectorState(1, &one).extract(0, 1));
    for (size_t cycle = 0; cycle < numCycles; ++cycle) {
        const uint64_t number = random();
        hooks.setInput(pipeline.numberIn.node, sim::createDefaultBitVectorState(sizeof number, &number));
        hooks.evaluate();
        hooks.cycle();
    }
}

} // namespace

int main() {
    Pipeline pipeline;
    std::cout << pipeline.circuit.getNodes().size() << " nodes, " << pipeline.countWorkingNodes()
              << " of them neither signals nor constants\n";
    report("busy in every cycle", 20'000, [&](size_t cycles) { simulate(pipeline, cycles, 1); });
    // Of these 200,000 cycles, 200,000 / 16 = 12,500 are busy.
    report("busy in one cycle of 16", 200'000, [&](size_t cycles) { simulate(pipeline, cycles, 16); });
    report("busy in every cycle, with a VCD file", 20'000, [&](size_t cycles) { simulate(pipeline, cycles, 1, true); });
    report("busy in one cycle of 16, with a VCD file", 200'000,
           [&](size_t cycles) { simulate(pipeline, cycles, 16, true); });
    report("busy in every cycle, calling all hooks instead", 500,
           [&](size_t cycles) { callAllHooks(pipeline, cycles); });
}
