/*
 * Checks the operator nodes without simulating them: output types, rewire recipes, proposed names,
 * delay estimates and clones. The fixture supplies a fresh GraphBuilder for each test and helpers
 * that create a rewire and run one of its builder methods. Expected recipes are lists of ranges,
 * lowest output bits first, written as width, source, input and offset in that input. The delay
 * test fills a table by hand and then has single nodes estimate from it, so its expected numbers
 * depend on those entries.
 */
#include "support/Errors.h"
#include "tsvl/hlim/SignalDelay.h"
#include "tsvl/hlim/coreNodes/Node_Multiplexer.h"
#include "tsvl/hlim/coreNodes/Node_Rewire.h"
#include "tsvl/hlim/support/GraphBuilder.h"
#include "tsvl/hlim/support/RandomCircuit.h"
#include "tsvl/state/support/StateText.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tsvl::hlim {
namespace {

using test::GraphBuilder;
using utils::DesignError;
using utils::InternalError;
using Ranges = std::vector<OutputRange>;
using enum OutputRange::Source;

class OperatorNodes : public testing::Test {
protected:
    /// A rewire on new inputs of these widths, without a recipe.
    Node_Rewire* rewire(std::initializer_list<size_t> widths) {
        std::vector<NodePort> sources;
        for (const size_t width : widths)
            sources.push_back(g.input(width));
        return nodeCast<Node_Rewire>(g.rewire(sources, {}).node);
    }

    // Runs one builder method on a new rewire and returns the ranges it wrote. type_identity_t
    // keeps the arguments out of template deduction; otherwise a literal 2 would be deduced as int
    // and clash with a size_t parameter.
    template<class... Parameters>
    Ranges recipe(std::initializer_list<size_t> widths, void (Node_Rewire::*build)(Parameters...),
                  std::type_identity_t<Parameters>... arguments) {
        Node_Rewire* node = rewire(widths);
        (node->*build)(arguments...);
        // Whatever the builder wrote, the output must be exactly as wide as the ranges together.
        EXPECT_EQ(node->getOutputConnectionType(0), (ConnectionType{ConnectionType::BITVEC, node->getOp().getWidth()}));
        return node->getOp().ranges;
    }

    GraphBuilder g;
};

TEST_F(OperatorNodes, OutputTypesFollowTheOperands) {
    auto* gate = g.create<Node_Logic>(Node_Logic::OR);
    // Only the second input is connected, and it alone sets the output type. The 5-bit operand
    // below then conflicts with it.
    gate->connectInput(1, g.input(4));
    EXPECT_EQ(gate->getOutputConnectionType(0), (ConnectionType{ConnectionType::BITVEC, 4}));
    EXPECT_ERROR(InternalError, "differing types of input", gate->connectInput(0, g.input(5)));
    EXPECT_ERROR(InternalError, "Mixing different interpretations",
                 g.arithmetic(Node_Arithmetic::ADD, g.inputBit(), g.input(1)));
}

TEST_F(OperatorNodes, RewireBuildersWriteTheirRecipes) {
    using R = Node_Rewire;
    EXPECT_EQ(recipe({8}, &R::setExtract, 2, 3), (Ranges{{3, INPUT, 0, 2}}));
    // Extracting nothing writes no range at all, while a concatenation keeps the empty range of a
    // zero-width input.
    EXPECT_EQ(recipe({8}, &R::setExtract, 0, 0), Ranges{});
    EXPECT_EQ(recipe({3, 0, 5}, &R::setConcat), (Ranges{{3, INPUT, 0, 0}, {0, INPUT, 1, 0}, {5, INPUT, 2, 0}}));
    // Two bits stay below the replaced part, three come from input 1, and the remaining 8 - 2 - 3
    // = 3 resume at offset 5. With offset 5, the replacement reaches the top and no third range is
    // written.
    EXPECT_EQ(recipe({8, 3}, &R::setReplaceRange, 2), (Ranges{{2, INPUT, 0, 0}, {3, INPUT, 1, 0}, {3, INPUT, 0, 5}}));
    EXPECT_EQ(recipe({8, 3}, &R::setReplaceRange, 5), (Ranges{{5, INPUT, 0, 0}, {3, INPUT, 1, 0}}));
    EXPECT_EQ(recipe({5}, &R::setPadTo, 8, CONST_ONE), (Ranges{{5, INPUT, 0, 0}, {3, CONST_ONE, 0, 0}}));
    // A target narrower than the input cuts off the upper bits instead of padding.
    EXPECT_EQ(recipe({5}, &R::setPadTo, 3, CONST_ZERO), (Ranges{{3, INPUT, 0, 0}}));
    // Each added bit gets its own range that repeats the top bit, here bit 3, twice for 6 - 4.
    EXPECT_EQ(recipe({4}, &R::setSignExtendTo, 6), (Ranges{{4, INPUT, 0, 0}, {1, INPUT, 0, 3}, {1, INPUT, 0, 3}}));
    EXPECT_EQ(recipe({4}, &R::setSignExtendTo, 2), (Ranges{{2, INPUT, 0, 0}}));

    EXPECT_ERROR(DesignError, "getNumInputPorts() == 1", rewire({1, 1})->setExtract(0, 1));
    // An input without bits has no sign to repeat.
    EXPECT_ERROR(DesignError, "type0.width > 0", rewire({0})->setSignExtendTo(1));
    // Offset 6 plus 3 bits would end at 9, past the 8 bits available.
    EXPECT_ERROR(InternalError, "type0.width >= type1.width + offset", rewire({8, 3})->setReplaceRange(6));
    EXPECT_ERROR(InternalError, "type != OutputRange::INPUT", rewire({1})->setPadTo(2, INPUT));
}

TEST_F(OperatorNodes, RewireIsNoOpOnlyForTheWholeInputInOrder) {
    const auto isNoOp = [&](Ranges ranges, ConnectionType::Interpretation interpretation = ConnectionType::BITVEC) {
        return nodeCast<Node_Rewire>(g.rewire({g.input(8), g.input(8)}, {ranges}, interpretation).node)->isNoOp();
    };
    // Two ranges that join up to the whole input still count as no change.
    EXPECT_TRUE(isNoOp({{4, INPUT, 0, 0}, {4, INPUT, 0, 4}}));
    EXPECT_FALSE(isNoOp({{4, INPUT, 0, 4}, {4, INPUT, 0, 0}}));
    EXPECT_FALSE(isNoOp({{4, INPUT, 0, 0}}));
    // Copies a whole input, but input 1; only input 0 counts.
    EXPECT_FALSE(isNoOp({{8, INPUT, 1, 0}}));
    EXPECT_FALSE(isNoOp({{8, CONST_ZERO, 0, 0}}));
    // The bits are unchanged, yet the output is of another interpretation, so the node still has
    // an effect.
    EXPECT_FALSE(isNoOp({{8, INPUT, 0, 0}}, ConnectionType::BOOL));
}

TEST_F(OperatorNodes, OptimizingARewireDropsEmptyInputs) {
    Node_Rewire* node = rewire({0, 0, 2, 5, 0});
    node->setConcat();
    const NodePort fiveBits = node->getDriver(3);
    // The disconnected input still has its 2-bit range in the recipe and must survive, unlike the
    // inputs that have no bits.
    node->disconnectInput(2);
    node->optimize();
    // The 5-bit input moves from port 3 down to port 1, and its range is renumbered to match. The
    // disconnected one stays at port 2.
    EXPECT_EQ(node->getOp().ranges, (Ranges{{2, INPUT, 2, 0}, {5, INPUT, 1, 0}}));
    EXPECT_EQ(node->getNumInputPorts(), 3u);
    EXPECT_EQ(node->getDriver(1), fiveBits);

    Node_Rewire* faulty = rewire({1, 0, 1});
    // Asks for one bit of input 1, which has none. Optimizing must not hide this, so that the
    // validity check can still report it.
    faulty->setOp(RewireOperation().addInput(1, 0, 1));
    faulty->optimize();
    EXPECT_ERROR(InternalError, "which has only 0", faulty->assertValidity());
}

TEST_F(OperatorNodes, NameThemselvesAndTheirOutputs) {
    const NodePort x = g.input(8, "x");
    const NodePort y = g.input(8, "y");
    const NodePort unnamed = g.signal(x);
    const auto muxOf = [&](const char* a, const char* b) { return g.mux(y, {g.signal(x, a), g.signal(x, b)}); };
    sim::BitVectorState onesUnderX = test::stateFromText("XXXX00000101");
    // Sets the value bits underneath the four undefined ones. The constant still prints as X05,
    // but its proposed name becomes const_X05 rather than const_5.
    onesUnderX.setRange(sim::DefaultConfig::VALUE, 8, 4, true);

    // A mux takes the longer of its data names, or the first if they are equally long, and raises
    // a trailing counter: sum_mux9 gives sum_mux10. If the number is missing or too large, a new
    // suffix is appended. For most operators, one unnamed operand leaves the proposal empty.
    const std::tuple<NodePort, const char*, const char*> cases[] = {
        {g.logic(Node_Logic::EQ, x, y), "bitwise-equal", "x_bweq_y"},
        {g.logic(Node_Logic::NOT, x), "not", "x_not"},
        {g.logic(Node_Logic::NOT, unnamed), "not", ""},
        {g.logic(Node_Logic::AND, unnamed, y), "and", ""},
        {g.arithmetic(Node_Arithmetic::REM, x, y), "remainder", "x_rem_y"},
        {g.arithmetic(Node_Arithmetic::ADD, x, {}), "add", ""},
        {g.compare(Node_Compare::GEQ, x, y), ">=", "x_geq_y"},
        {g.shift(Node_Shift::RIGHT, Node_Shift::ARITHMETIC, x, y), "ArithmeticShiftRight", "x_y"},
        {muxOf("a", "bb"), "mux", "bb_mux1"},
        {muxOf("a", "b"), "mux", "a_mux1"},
        {muxOf("sum", "sum_mux9"), "mux", "sum_mux10"},
        {muxOf("x_mux", ""), "mux", "x_mux_mux1"},
        {muxOf("x_mux1_mux02", ""), "mux", "x_mux1_mux3"},
        {muxOf("12", ""), "mux", "12_mux1"},
        {muxOf("x_mux99999999999999999999", ""), "mux", "x_mux99999999999999999999_mux1"},
        {muxOf("", ""), "mux", ""},
        {g.bit(x, 5), "bit 5", "x_bit_5"},
        {g.concat({x, y}), "Rewire", "x_y_rewired"},
        {g.concat({x, unnamed}), "Rewire", ""},
        {g.concat({}), "Rewire", "_rewired"},
        {g.constant(0xf, 12), "00f", "const_f"},
        {g.constant(0, 8), "00", "const_0"},
        {g.constant("XXXX00000101"), "X05", "const_5"},
        {g.constant(onesUnderX), "X05", "const_X05"},
        {g.constant("011"), "011", "const_11"},
        {g.constant("X11"), "X11", "const_X11"},
        {g.constant(""), "", "const_empty"},
    };
    for (const auto& [output, typeName, outputName] : cases) {
        EXPECT_EQ(output.node->getTypeName(), typeName);
        EXPECT_EQ(output.node->attemptInferOutputName(0), outputName) << typeName;
    }

    const BaseNode* chain = g.priority({{g.inputBit(), x}, {g.inputBit(), y}}, x).node;
    // Input 0 is the default, followed by pairs of condition and value, so the first value is at 2
    // and the second condition at 3.
    EXPECT_EQ(chain->getInputName(2), "value_0");
    EXPECT_EQ(chain->getInputName(3), "condition_1");
    // Input 0 of a mux is the selector, so data input n is found at port n + 1.
    EXPECT_EQ(muxOf("", "").node->getInputName(2), "in_1");
}

TEST_F(OperatorNodes, EstimateDelaysAndTheirCriticalInputs) {
    const NodePort a = g.input(2);
    const NodePort b = g.input(2);
    const NodePort selector = g.inputBit();
    struct Case {
        NodePort output;
        // Holds one entry per output bit, and its size sets how many bits are compared.
        std::vector<float> delays;
        std::vector<CriticalInput> critical;
    };
    // Bitwise gates take the later operand bit by bit: bit 0 of the OR sees 1 and 5, which gives 5
    // + 1.7 = 6.7. The subtraction takes the latest bit of both operands, 5, and adds 2 for the
    // whole result. In the mux, the selector at 3 is later than data bit 0 at 1, so 3 + 2.7 = 5.7.
    // Rewires pass delays on unchanged, and constant bits have no critical input.
    const Case cases[] = {
        {g.logic(Node_Logic::OR, a, b), {6.7f, 6.7f}, {{1, 0}, {0, 1}}},
        {g.logic(Node_Logic::AND, a, a), {2.7f, 6.7f}, {{1, 0}, {1, 1}}},
        {g.logic(Node_Logic::AND, a, {}), {2.7f, 6.7f}, {{0, 0}, {0, 1}}},
        {g.logic(Node_Logic::NOT, a), {1.1f, 5.1f}, {{0, 0}, {0, 1}}},
        {g.arithmetic(Node_Arithmetic::SUB, a, b), {7, 7}, {{0, 1}, {0, 1}}},
        {g.compare(Node_Compare::EQ, a, b), {5.95f}, {{1, 0}}},
        {g.compare(Node_Compare::LT, a, a), {2}, {{0, 0}}},
        {g.mux(selector, {a, a}), {5.7f, 7.7f}, {{0, 0}, {1, 1}}},
        {g.rewire({b, a}, RewireOperation().addConstant(CONST_ONE, 1).addInput(1, 1, 1)), {0, 5}, {{}, {1, 1}}},
        {g.constant("10"), {0, 0}, {{}, {}}},
    };

    SignalDelay table;
    // Gives each output in the circuit its entry in the table. The entries of the three sources
    // are then overwritten, so the nodes have to be estimated again below.
    table.compute(Subnet::all(g.circuit));
    std::ranges::copy(std::array{1.f, 5.f}, table.getDelay(a).begin());
    std::ranges::copy(std::array{5.f, 2.f}, table.getDelay(b).begin());
    table.getDelay(selector)[0] = 3;
    for (const auto& [output, delays, critical] : cases) {
        SCOPED_TRACE(output.node->getTypeName());
        output.node->estimateSignalDelay(table);
        for (size_t bit = 0; bit < delays.size(); ++bit) {
            EXPECT_FLOAT_EQ(table.getDelay(output)[bit], delays[bit]);
            EXPECT_EQ(output.node->estimateSignalDelayCriticalInput(table, 0, bit), critical[bit]);
        }
    }

    const NodePort product = g.arithmetic(Node_Arithmetic::MUL, a, b);
    // The product was created after the table was computed and so has no entry yet. Computing
    // again gets past that and stops at the operation itself.
    EXPECT_ERROR(InternalError, "sigDelay.contains({.node = this, .port = 0ull})",
                 product.node->estimateSignalDelay(table));
    EXPECT_ERROR(InternalError, "Unhandled arithmetic operation", table.compute(Subnet::all(g.circuit)));
}

TEST_F(OperatorNodes, ClonesKeepParametersAndShape) {
    // A fixed seed yields a mix of nodes to clone.
    const test::RandomCircuit random(1, {.numOperations = 200, .memories = false});
    for (const auto& node : random.circuit.getNodes()) {
        const std::unique_ptr<BaseNode> clone = node->cloneUnconnected();
        EXPECT_TRUE(clone->isOrphaned());
        EXPECT_EQ(clone->getTypeName(), node->getTypeName());
        EXPECT_EQ(clone->getNumInputPorts(), node->getNumInputPorts());
        if (auto* rewire = nodeCast<Node_Rewire>(clone.get())) {
            EXPECT_EQ(rewire->getOp().ranges, nodeCast<Node_Rewire>(node.get())->getOp().ranges);
            // The clone has its recipe but not yet the matching output type, so the type is
            // derived here before the comparison below.
            rewire->updateConnectionType();
        }
        for (size_t i = 0; i < node->getNumOutputPorts(); ++i)
            EXPECT_EQ(clone->getOutputConnectionType(i), node->getOutputConnectionType(i));
    }

    auto* mux = g.create<Node_Multiplexer>(2);
    mux->setConditionId(7);
    // Unlike a register, a cloned multiplexer does not keep its condition id and starts at 0.
    EXPECT_EQ(nodeCast<Node_Multiplexer>(mux->cloneUnconnected().get())->getConditionId(), 0u);
}

} // namespace
} // namespace tsvl::hlim
