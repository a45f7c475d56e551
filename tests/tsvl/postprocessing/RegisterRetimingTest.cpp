/*
 * Builds small circuits, moves registers across their logic and checks what becomes of them. Most
 * tests go through one helper that takes the whole circuit, minus an optional node, as the area
 * and calls the forward or backward function. Random pipelines are compared with unretimed ones by
 * their defined output bits, while small hand-made graphs show where registers land, which reset
 * values they get and why a move is refused. Tests hold plain ports into a graph, so a port is of
 * use only with the graph it came from.
 */
#include "tsvl/postprocessing/RegisterRetiming.h"

#include "support/Errors.h"
#include "support/Files.h"
#include "tsvl/hlim/CountedNodeHandle.h"
#include "tsvl/hlim/coreNodes/Node_Constant.h"
#include "tsvl/hlim/coreNodes/Node_Pin.h"
#include "tsvl/hlim/coreNodes/Node_Register.h"
#include "tsvl/hlim/supportNodes/Node_MemPort.h"
#include "tsvl/postprocessing/support/RandomTraffic.h"
#include "tsvl/state/support/StateText.h"

#include <gmock/gmock.h>

#include <random>

namespace tsvl::test {
namespace {

using namespace hlim;

enum Direction { FORWARD, BACKWARD };

NodePort add(GraphBuilder& g, NodePort a, NodePort b) {
    return g.arithmetic(Node_Arithmetic::ADD, a, b);
}

NodePort invert(GraphBuilder& g, NodePort a) {
    return g.logic(Node_Logic::NOT, a);
}

Node_Register* registerBefore(const BaseNode* node, size_t input = 0) {
    return nodeCast<Node_Register>(node->getNonSignalDriver(input).node);
}

// A retiming target together with the obstacles that a refusal needs. The handle counts as a
// reference to its node for as long as the Request lives, so the Request has to outlive the calls
// that should notice it.
struct Request {
    NodePort output;
    const BaseNode* outsideArea = nullptr;
    CountedNodeHandle<BaseNode> heldReference = {};
    SerialSet<Node_MemPort> writePorts = {};
};

// Collects the area anew from the whole circuit on each call, so registers that an earlier call
// created take part too. The write ports matter for the backward direction only.
bool retime(ClockedGraph& g, Direction direction, const Request& request, bool throwOnFailure = false) {
    Subnet area = Subnet::all(g.circuit).remove(request.outsideArea);
    if (direction == FORWARD)
        return retimeForward(g.circuit, area, request.output, {.throwOnFailure = throwOnFailure});
    Subnet crossed;
    return retimeBackward(g.circuit, area, request.writePorts, crossed, request.output, false, throwOnFailure);
}

/// Registers that cannot move are crossed, which shifts their start: they go only with pipelines that start undefined.
enum class Registers { WITH_RESET_VALUES, SOME_FIXED, SOME_FIXED_ALL_ENABLED };

// Draws its choices from the seed, so equal arguments give the same graph node for node, which
// lets a retimed circuit be compared with an untouched one. Operands come from values made
// earlier, so the graph has no loops.
void buildRandomPipeline(ClockedGraph& g, uint64_t seed, Registers registers) {
    constexpr size_t WIDTH = 4;
    std::mt19937_64 random(seed);
    const bool withResetValues = registers == Registers::WITH_RESET_VALUES;
    // One pin enables all the registers of this mode, since a backward move is refused where
    // registers with different enables meet.
    const NodePort enable = registers == Registers::SOME_FIXED_ALL_ENABLED ? g.inputBit() : NodePort{};
    const auto delay = [&](NodePort value) {
        if (!withResetValues && random() % 4 == 0)
            return g.reg(g.clk, value, {}, enable);
        const bool hasResetValue = withResetValues && random() % 4 != 0;
        return g.movable(value, 1, hasResetValue ? g.constant(random() % 16, WIDTH) : NodePort{}, enable);
    };

    std::vector<NodePort> values;
    for (size_t i = 0; i < 3; ++i) {
        values.push_back(delay(g.input(WIDTH)));
        values.push_back(delay(values.back()));
    }
    if (withResetValues)
        values.push_back(g.constant(5, WIDTH));

    for (size_t i = 0; i < 20; ++i) {
        const NodePort a = values[random() % values.size()];
        const NodePort b = values[random() % values.size()];
        const size_t kind = random() % 6;
        values.push_back(kind == 0   ? add(g, a, b)
                         : kind == 1 ? g.logic(Node_Logic::AND, a, invert(g, b))
                         : kind == 2 ? g.mux(g.bit(a, 0), {a, b})
                         : kind == 3 ? g.signal(a, "named")
                                     : delay(a));
    }
    // Values that nothing reads become outputs, as logic without an effect on an output could not
    // be compared. The two movable registers give backward moves something to pull in.
    for (const NodePort value : values)
        if (value.node->getDirectlyDriven(0).empty())
            g.output(g.movable(value, 2, {}, enable));
}

TEST(RegisterRetiming, KeepsTheBehaviourOfRandomPipelinesFromTheFirstCycle) {
    using enum Registers;
    for (const Registers registers : {WITH_RESET_VALUES, SOME_FIXED, SOME_FIXED_ALL_ENABLED}) {
        std::array<size_t, 2> moves{};
        for (uint64_t seed = 0; seed < 40; ++seed) {
            SCOPED_TRACE(testing::Message() << "registers " << int(registers) << ", seed " << seed);
            const auto retimeAtRandom = [&](ClockedGraph& g) {
                std::mt19937_64 random(seed);
                const size_t originalNodes = g.circuit.getNodes().size();
                for (size_t attempt = 0; attempt < 16; ++attempt) {
                    BaseNode* node = g.circuit.getNodes()[random() % originalNodes].get();
                    const auto direction = Direction(random() % 2);
                    const size_t nodesBefore = g.circuit.getNodes().size();
                    // Success alone is no sign of a move, since a request with nothing to do can
                    // succeed as well. Growth of the node list is counted instead, and the floors
                    // below keep the test from passing when next to nothing has moved.
                    if (node->getNumOutputPorts() > 0 && retime(g, direction, {{node, 0}}))
                        moves[direction] += g.circuit.getNodes().size() > nodesBefore;
                }
            };
            expectSameDefinedBits([&](ClockedGraph& g) { buildRandomPipeline(g, seed, registers); }, retimeAtRandom, 60,
                                  seed);
        }
        EXPECT_GT(moves[BACKWARD], 30u);
        if (registers != SOME_FIXED_ALL_ENABLED) {
            EXPECT_GT(moves[FORWARD], 30u);
        }
    }
}

// Retimes forward to a read port whose address also feeds a write port, so the register has to
// cross the adder, the memory and the inverter together and reappears in front of the output pins.
TEST(RegisterRetiming, ForwardComputesResetValuesAndLocksRegistersBehindTheOutput) {
    ClockedGraph g;
    const NodePort in = g.input(4);
    // The register resets to 5. Crossing the adder has to add 1 to that as well, so the new
    // register behind the sum must reset to 6, which reads 0110.
    const NodePort sum = add(g, g.movable(in, 1, g.constant(5, 4)), g.constant(1, 4));
    const NodePort readData = g.readPort(g.memory(sim::BitVectorState(64)), nullptr, sum, 4);
    const NodePort writeData = invert(g, readData);
    g.writePort(nodeCast<Node_MemPort>(readData.node)->getMemory(), g.clk, sum, writeData);
    for (const NodePort value : {sum, sum, writeData})
        g.output(value);

    Subnet area = Subnet::all(g.circuit);
    Subnet created;
    ASSERT_TRUE(
        retimeForward(g.circuit, area, readData, {.createdNodes = &created, .lockNewRegistersBehindOutput = true}));

    const Node_Register* behindSum = registerBefore(g.outputs[0]);
    ASSERT_TRUE(behindSum);
    EXPECT_EQ(registerBefore(g.outputs[1]), behindSum);
    EXPECT_EQ(sum.node->getDriver(0), in);
    EXPECT_EQ(behindSum->getDriver(Node_Register::DATA), sum);
    const auto* resetValue = nodeCast<Node_Constant>(behindSum->getDriver(Node_Register::RESET_VALUE).node);
    EXPECT_EQ(stateToText(resetValue->getValue()), "0110");
    EXPECT_TRUE(behindSum->hasFlag(Node_Register::ALLOW_RETIMING_FORWARD));

    const Node_Register* behindWriteData = registerBefore(g.outputs[2]);
    ASSERT_TRUE(behindWriteData) << "the write port's logic belongs to the area";
    EXPECT_FALSE(behindWriteData->hasResetValue());
    // The flags are compared as a whole: behind the requested output a register may move back but
    // no longer forward, while the one behind the sum keeps its forward flag.
    EXPECT_EQ(behindWriteData->getFlags(), Node_Register::ALLOW_RETIMING_BACKWARD);

    EXPECT_EQ(created.size(), 3u);
    EXPECT_EQ(area.size(), g.circuit.getNodes().size());
}

// Flattens the graph into one list: per node its own port 0, then the drivers of its inputs.
// Comparing two such lists from the same circuit finds added, removed, reordered and rewired
// nodes, but not a changed flag or constant value.
std::vector<NodePort> wiringOf(const Circuit& circuit) {
    std::vector<NodePort> wiring;
    for (const auto& node : circuit.getNodes()) {
        wiring.push_back({node.get(), 0});
        for (size_t input = 0; input < node->getNumInputPorts(); ++input)
            wiring.push_back(node->getDriver(input));
    }
    return wiring;
}

struct Refusal {
    Direction direction;
    const char* text;
    Request (*build)(ClockedGraph&, NodePort in);
};

const Refusal REFUSALS[] = {
    {FORWARD, "operation area through node in0 (",
     [](ClockedGraph& g, NodePort in) {
         return Request{invert(g, g.movable(in, 1, {}, g.constantBit('1'))), in.node};
     }},
    {FORWARD, "are driven by a node to which references are still being held held (",
     [](ClockedGraph& g, NodePort in) {
         // The last "held" in the expected text is the name of this signal; the handle in the
         // Request is the reference that stops the move.
         const NodePort held = g.signal(g.movable(in), "held");
         return Request{invert(g, held), nullptr, held.node};
     }},
    {FORWARD, "Clocks differ between nodes  (Register) and   (Register).",
     [](ClockedGraph& g, NodePort in) {
         const NodePort first = g.movable(in);
         g.clk = g.clock();
         return Request{add(g, first, g.movable(in))};
     }},
    {FORWARD, "are driven by a node with side effects in0 (",
     [](ClockedGraph& g, NodePort in) { return Request{add(g, g.movable(in), g.reg(g.clk, in))}; }},
    {BACKWARD, "without passing a register that can be retimed backward",
     [](ClockedGraph& g, NodePort in) {
         return Request{in, g.movable(invert(g, in)).node};
     }},
    {BACKWARD, "are driving a node with side effects out0 (",
     [](ClockedGraph& g, NodePort in) {
         g.output(g.reg(g.clk, invert(g, in)));
         return Request{in};
     }},
    {BACKWARD, "are driving a non-data port of a register.",
     [](ClockedGraph& g, NodePort in) {
         g.movable(g.input(4), 1, {}, g.bit(in, 0));
         return Request{in};
     }},
    {BACKWARD, "are driving register with different enables.\n    Register 1:",
     [](ClockedGraph& g, NodePort in) {
         const NodePort inverse = invert(g, in);
         g.movable(inverse, 1, {}, g.inputBit());
         g.movable(inverse);
         return Request{in};
     }},
    {BACKWARD, "are driving register with different enables.\n    Register 1:",
     [](ClockedGraph& g, NodePort in) {
         // The registers stand in a row here: the fixed one is crossed, yet its missing enable
         // still counts against the enable of the movable one.
         g.movable(g.reg(g.clk, in), 1, {}, g.inputBit());
         return Request{in};
     }},
    {BACKWARD, "are driving both a register with an enable signal and a write port.",
     [](ClockedGraph& g, NodePort in) {
         const NodePort inverse = invert(g, in);
         g.movable(inverse, 1, {}, g.inputBit());
         return Request{in, nullptr, {}, {g.writePort(g.memory(sim::BitVectorState(8)), g.clk, g.input(1), inverse)}};
     }},
    {BACKWARD, "Reset value: X010\nValue uppon reset: 0011\n",
     [](ClockedGraph& g, NodePort in) {
         // Twelve is 1100, so the inverter gives 0011 at reset. The register behind it asks for
         // X010: the X accepts either value, but the lowest bit is 0 against 1, so the move is
         // refused.
         const NodePort twelve = g.reg(g.clk, in, g.constant(12, 4));
         g.movable(invert(g, twelve), 1, g.constant("X010"));
         return Request{twelve};
     }},
};

// Retimes twice, first quietly and then with throwing. A fresh working directory per entry keeps
// the drawings of earlier refusals out of the file checks.
TEST(RegisterRetiming, ARefusalGivesItsReasonAndLeavesTheGraphUnchanged) {
    for (const auto& [direction, text, build] : REFUSALS) {
        SCOPED_TRACE(text);
        const TempWorkingDir directory;
        ClockedGraph g;
        const Request request = build(g, g.input(4));
        const std::vector<NodePort> wiring = wiringOf(g.circuit);

        EXPECT_FALSE(retime(g, direction, request));
        EXPECT_TRUE(std::filesystem::is_empty(directory.path()));
        EXPECT_ERROR(utils::InternalError, text, retime(g, direction, request, /*throwOnFailure=*/true));
        EXPECT_EQ(wiringOf(g.circuit), wiring);

        // A reset value conflict comes up only after the walk to the registers has succeeded, so
        // there is no failed area to draw.
        const bool walkFailed = !std::string_view(text).starts_with("Reset value");
        EXPECT_EQ(exists(directory / "retiming_area.svg"), walkFailed);
        EXPECT_EQ(exists(directory / "areaToBeRetimed.svg"), walkFailed && direction == BACKWARD);
    }
}

TEST(RegisterRetiming, NothingToMoveIsNoError) {
    ClockedGraph g;
    const NodePort constantsOnly = invert(g, g.constant(3, 4));
    const NodePort registered = g.movable(g.input(4));
    g.output(registered);
    const std::vector<NodePort> wiring = wiringOf(g.circuit);

    // A cone of constants has no register to bring forward, which gives false without an
    // exception. A port that has its register already gives true, and so does going backward from
    // a port that nothing reads.
    EXPECT_FALSE(retime(g, FORWARD, {constantsOnly}, /*throwOnFailure=*/true));
    EXPECT_TRUE(retime(g, FORWARD, {registered}, /*throwOnFailure=*/true));
    EXPECT_TRUE(retime(g, BACKWARD, {constantsOnly}, /*throwOnFailure=*/true));
    EXPECT_EQ(wiringOf(g.circuit), wiring);
}

TEST(RegisterRetiming, CutsTheCriticalPathInTheMiddle) {
    std::vector<NodePort> sums;
    const auto adderChain = [&](ClockedGraph& g) {
        // Assigned anew for each graph that is built, so cut has to be given the latest one. Entry
        // 0 is the register and entry i the i-th adder.
        sums = {g.movable(g.input(8))};
        for (size_t i = 0; i < 8; ++i)
            sums.push_back(add(g, sums.back(), g.constant(i, 8)));
        g.output(sums.back());
    };
    const auto cut = [&](ClockedGraph& g) {
        Subnet subnet = Subnet::all(g.circuit);
        testing::internal::CaptureStdout();
        retimeToCriticalPath(g.circuit, subnet);
        EXPECT_THAT(testing::internal::GetCapturedStdout(), testing::StartsWith("Critical path time: "));
        // The register has left the front of the chain. In front of the fifth adder it would split
        // eight into four and four; the places next to that are accepted too.
        EXPECT_FALSE(registerBefore(sums[1].node));
        EXPECT_TRUE(registerBefore(sums[4].node) || registerBefore(sums[5].node) || registerBefore(sums[6].node));
    };
    expectSameDefinedBits(adderChain, cut, 20);
}

} // namespace
} // namespace tsvl::test
