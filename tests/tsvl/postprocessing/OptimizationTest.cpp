/*
 * Checks the optimization passes in two ways. Random circuits are built twice from one seed, one
 * copy is rewritten, and both are simulated side by side to show that no defined output bit
 * changes. Small hand-made examples are turned into formulas before and after a pass, to pin down
 * which rewrites happen and which must not. The remaining tests cover combinational loops, nodes
 * that must be kept, redundant signals and very long chains. A Pass gives all passes the same
 * call, whether they work on a circuit or on a subnet.
 */
#include "support/Errors.h"
#include "tsvl/hlim/CountedNodeHandle.h"
#include "tsvl/hlim/coreNodes/Node_Constant.h"
#include "tsvl/hlim/coreNodes/Node_Pin.h"
#include "tsvl/hlim/support/HookEvaluator.h"
#include "tsvl/hlim/support/RandomCircuit.h"
#include "tsvl/hlim/supportNodes/Node_ExportOverride.h"
#include "tsvl/postprocessing/DefaultPostprocessing.h"
#include "tsvl/postprocessing/optimization/Passes.h"
#include "tsvl/state/support/StateText.h"

#include <algorithm>
#include <sstream>

namespace tsvl::hlim {
namespace {

using test::GraphBuilder;
using enum Node_Logic::Op;

constexpr ConnectionType BIT{ConnectionType::BOOL, 1};

struct Pass {
    template<class Function>
    Pass(const char* name, Function function) : name(name) {
        run = [function](Circuit& circuit) {
            // Decided at compile time, since each branch is valid for just one of the two
            // signatures.
            if constexpr (std::is_invocable_v<Function, Circuit&>) {
                function(circuit);
            } else {
                Subnet subnet = Subnet::all(circuit);
                function(circuit, subnet);
                // A pass that takes a subnet must add the nodes it creates to it and drop those it
                // deletes, because a later pass may go on with the same subnet.
                EXPECT_TRUE(subnet.getNodes() == Subnet::all(circuit).getNodes()) << "the subnet is out of date";
            }
        };
    }

    std::string name;
    std::function<void(Circuit&)> run;
};

// Spells the function as text too, so that failures name the pass.
#define PASS(function) Pass(#function, function)

/// Those that fold enable loops make undefined selectors more pessimistic.
const Pass ENABLE_FOLDING_PASSES[] = {PASS(foldRegisterMuxEnableLoops), PASS(optimizeSubnet),
                                      PASS(DefaultPostprocessing::generalOptimization)};

// These must keep defined bits even when selectors, inputs or constants are undefined.
const Pass EXACT_PASSES[] = {PASS(disconnectZeroBitSignalNodes),
                             PASS(disconnectZeroBitOutputPins),
                             PASS(optimizeRewireNodes),
                             PASS(cullUnnamedSignalNodes),
                             PASS(cullSequentiallyDuplicatedSignalNodes),
                             PASS(cullOrphanedSignalNodes),
                             PASS(cullUnusedNodes),
                             PASS(foldNegatedMuxSelectors),
                             PASS(removeNoOpRewires),
                             PASS(mergeNestedMuxes),
                             PASS(bypassAbsorbedMuxes),
                             PASS(removeConstSelectMuxes),
                             PASS(propagateConstants),
                             PASS(insertSignalNodes),
                             PASS(insertSignalsAtGroupBoundaries)};

/// The logic before an output as a nested expression. Named nodes end it, unnamed signals do not show.
std::string formula(NodePort output) {
    // An input without a driver shows as `-`. A negated multiplexer selector, for example, reads
    // `mux(not(s), a, b)`. The recursion ends at named nodes and at nodes without inputs, so a
    // loop needs a named node on it.
    const BaseNode* node = output.node;
    if (!node || !node->getName().empty())
        return node ? node->getName() : "-";
    // Comes after the name check, so a named signal is still shown.
    if (node->is<Node_Signal>())
        return formula(node->getDriver(0));
    std::string text = node->getTypeName();
    for (size_t input = 0; input < node->getNumInputPorts(); ++input)
        text += (input == 0 ? "(" : ", ") + formula(node->getDriver(input));
    return node->getNumInputPorts() == 0 ? text : text + ')';
}

// Lists the ids of all nodes, each followed by the ids of its drivers. Two circuits from the same
// seed give the same text until a pass changes one of them.
std::string wiringOf(const Circuit& circuit) {
    std::ostringstream text;
    for (const auto& node : circuit.getNodes()) {
        text << ';' << node->getId();
        for (size_t input = 0; input < node->getNumInputPorts(); ++input)
            if (const BaseNode* driver = node->getDriver(input).node)
                text << ' ' << driver->getId();
    }
    return text.str();
}

/// A random circuit with what conditional assignments leave behind on top: multiplexers that share a few conditions,
/// nest, reconverge and hold registers.
class ConditionalCircuit : public test::RandomCircuit {
public:
    ConditionalCircuit(uint64_t seed, const test::RandomCircuitOptions& options)
        : RandomCircuit(seed, options), m_random(seed) {
        group = circuit.getRootNodeGroup();
        // The first entries are pins because makeCondition() and makeValue() draw from what is
        // already there, and drawing from an empty list would divide by zero.
        for (size_t i = 0; i < 3; ++i)
            m_conditions.push_back(inputBit());
        // All values are three bits wide and all conditions one bit, so any of them can be
        // combined.
        for (size_t i = 0; i < 2; ++i)
            m_values.push_back(input(3));
        for (size_t i = 0; i < 5; ++i)
            m_conditions.push_back(makeCondition());
        for (size_t i = 0; i < 30; ++i)
            m_values.push_back(makeValue());
        output(m_values.back());
        output(anyOf(m_values));
        undriven(BIT);
    }

    std::vector<sim::BitVectorState> nextStimulus(bool mayBeUndefined) {
        // The base class supplies the leading values. The loop fills in the rest, up to the number
        // of input pins.
        std::vector<sim::BitVectorState> stimulus = RandomCircuit::nextStimulus();
        while (stimulus.size() < inputs.size()) {
            std::string bits(inputs[stimulus.size()]->getConnectionType().width, 'X');
            // The X is the seventh character, so a draw modulo 6 cannot reach it.
            for (char& bit : bits)
                bit = "010101X"[m_random() % (mayBeUndefined ? 7 : 6)];
            stimulus.push_back(test::stateFromText(bits));
        }
        return stimulus;
    }

private:
    NodePort anyOf(const std::vector<NodePort>& ports) { return ports[m_random() % ports.size()]; }
    // Stays among the last three values, which makes the multiplexers nest deeply instead of lying
    // side by side.
    NodePort recentValue() { return m_values.rbegin()[m_random() % std::min<size_t>(m_values.size(), 3)]; }

    NodePort makeCondition() {
        const NodePort first = anyOf(m_conditions);
        // Negating and combining earlier conditions yields selectors that are opposite or related
        // to each other, which the multiplexer passes look for.
        return signal(m_random() % 2 ? logic(NOT, first) : logic(AND, first, anyOf(m_conditions)));
    }

    NodePort makeValue() {
        const NodePort recent = recentValue();
        const NodePort other = m_random() % 2 ? recentValue() : anyOf(m_values);
        const auto choose = [&](NodePort selector, NodePort a, NodePort b) {
            // Swaps the data inputs at random, so that a nested value turns up on either side of
            // the selector.
            return m_random() % 2 ? mux(selector, {a, b}) : mux(selector, {b, a});
        };
        // Five of the twelve outcomes reach the default, a plain multiplexer on a shared
        // condition.
        switch (m_random() % 12) {
        case 0: return signal(signal(recent));
        // Selects the full width, which makes it a rewire without effect.
        case 1: return slice(recent, 0, 3);
        case 2: return logic(NOT, recent);
        case 3: return logic(XOR, recent, other);
        case 4: return choose(bit(recentValue(), 0), recent, other);
        case 5: return choose(constantBit('1'), recent, other);
        case 6: {
            // Stands in for the register output, which is needed before the register exists. The
            // multiplexer then either holds this value or loads `recent`, the pattern that can
            // become an enable.
            const NodePort held = undriven(getOutputConnectionType(recent));
            const NodePort next = choose(anyOf(m_conditions), held, recent);
            drive(held, reg(getClock(), next, constant("010"), m_random() % 2 ? anyOf(m_conditions) : NodePort{}));
            return held;
        }
        default: return choose(anyOf(m_conditions), recent, other);
        }
    }

    std::mt19937_64 m_random;
    std::vector<NodePort> m_conditions;
    std::vector<NodePort> m_values;
};

void expectSameDefinedBits(ConditionalCircuit& original, GraphBuilder& rewritten, bool undefinedInputs) {
    test::HookEvaluator expected(original.circuit), actual(rewritten.circuit);
    for (size_t cycle = 0; cycle < 16; ++cycle) {
        // Drawn once per cycle from the original and applied to both circuits, whose pins
        // correspond by index.
        const auto stimulus = original.nextStimulus(undefinedInputs);
        for (auto [evaluator, graph] :
             {std::pair<test::HookEvaluator*, GraphBuilder*>{&expected, &original}, {&actual, &rewritten}}) {
            for (size_t i = 0; i < stimulus.size(); ++i)
                evaluator->setInput(graph->inputs[i], stimulus[i]);
            // Comes in the middle of the run, when the registers have taken on values that the
            // reset must replace.
            evaluator->setReset(cycle == 10);
            evaluator->cycle();
        }
        for (size_t i = 0; i < original.outputs.size(); ++i) {
            const std::string before = test::stateToText(expected.getValue(original.outputs[i]));
            const std::string after = test::stateToText(actual.getValue(rewritten.outputs[i]));
            // An undefined bit may become anything, a defined one must stay: 0X1 may turn into
            // 011, but 011 not into 0X1. Texts of different lengths fail as well.
            ASSERT_TRUE(std::ranges::equal(before, after, [](char b, char a) { return b == 'X' || b == a; }))
                << "output " << i << " in cycle " << cycle << " was " << before << " and is " << after;
        }
    }
}

void expectKeepsDefinedBits(const Pass& pass, bool undefinedValues) {
    // The undefined sources are switched together. Division goes with them and is left out where
    // the circuit is meant to be fully defined.
    const test::RandomCircuitOptions options{.numOperations = 25,
                                             .division = undefinedValues,
                                             .undefinedValues = undefinedValues,
                                             .unconnectedInputs = undefinedValues,
                                             .groups = true};
    size_t numRewritten = 0;
    for (uint64_t seed = 0; seed < 40; ++seed) {
        ConditionalCircuit original(seed, options), rewritten(seed, options);
        pass.run(rewritten.circuit);
        // An untouched circuit needs no simulation.
        if (wiringOf(rewritten.circuit) == wiringOf(original.circuit))
            continue;
        ++numRewritten;
        // A fatal failure in the helper ends the helper alone. This wrapper stops the remaining
        // seeds as well.
        ASSERT_NO_FATAL_FAILURE(expectSameDefinedBits(original, rewritten, undefinedValues))
            << pass.name << ", seed " << seed;
    }
    // Without this, a pass that does nothing would succeed.
    EXPECT_GT(numRewritten, 0u) << pass.name << " found nothing to do";
}

TEST(Optimization, EachPassKeepsEveryDefinedOutputBit) {
    for (const Pass& pass : EXACT_PASSES)
        expectKeepsDefinedBits(pass, /*undefinedValues=*/true);
}

TEST(Optimization, WholeSequencesKeepTheBehaviourOfDefinedCircuits) {
    for (const Pass& pass : ENABLE_FOLDING_PASSES)
        expectKeepsDefinedBits(pass, /*undefinedValues=*/false);
}

/// Input pins to build examples from: the bits `s` and `t`, and the two-bit vectors `a`, `b`, `c` and `wide`.
struct Example : GraphBuilder {
    NodePort s = inputBit("s"), t = inputBit("t");
    NodePort a = input(2, "a"), b = input(2, "b"), c = input(2, "c"), wide = input(2, "wide");

    NodePort empty() { return signal(input(0, "empty")); }

    /// A register whose data input is mux(selector; ...) with its own output, "r", on one data input.
    NodePort holding(NodePort selector, size_t holdIndex, NodePort enable = {}) {
        const NodePort held = undriven(getOutputConnectionType(a));
        // The name ends the formula here, which would otherwise run round the loop through the
        // register.
        held.node->setName("r");
        const NodePort result =
            reg(clock(), holdIndex == 0 ? mux(selector, {held, a}) : mux(selector, {a, held}), {}, enable);
        drive(held, result);
        return result;
    }
};

struct Rewrite {
    // A plain function pointer is enough, because the examples capture nothing and get their graph
    // as the argument.
    NodePort (*build)(Example&);
    /// The formula of the result afterwards; null if it must not change.
    const char* expected;
};

// Variadic because the commas within braces would otherwise split the expression into several
// macro arguments.
#define BUILD(...) [](Example& g) { return __VA_ARGS__; }

void expectRewrites(const Pass& pass, std::initializer_list<Rewrite> rewrites) {
    for (const auto& [build, expected] : rewrites) {
        // A fresh graph for each example, so that rewrites cannot affect one another.
        Example example;
        const Node_Pin* pin = example.output(build(example));
        const std::string before = formula(pin->getDriver(0));
        pass.run(example.circuit);
        // Asks the pin for its driver again, as the pass may have replaced the node that was there
        // before.
        EXPECT_EQ(formula(pin->getDriver(0)), expected ? expected : before) << pass.name << " on " << before;
    }
}

TEST(Optimization, FoldsOnlyTheSelectorsItUnderstands) {
    // Swapping the data inputs makes up for one negation, and two cancel out. That works for one
    // selector bit and two inputs: a two-bit selector or a third input has no such swap and stays
    // as it is.
    expectRewrites(PASS(foldNegatedMuxSelectors),
                   {{BUILD(g.mux(g.signal(g.logic(NOT, g.s)), {g.a, g.b})), "mux(s, b, a)"},
                    {BUILD(g.mux(g.logic(NOT, g.logic(NOT, g.s)), {g.a, g.b})), "mux(s, a, b)"},
                    {BUILD(g.mux(g.logic(NOT, g.wide), {g.a, g.b})), nullptr},
                    {BUILD(g.mux(g.logic(NOT, g.s), {g.a, g.b, g.c})), nullptr}});
    // The constant 10 selects input 2, and a zero-width selector can only mean input 0. The
    // constant 11 has no input among three, and 0X is undecided, so both stay.
    expectRewrites(PASS(removeConstSelectMuxes), {{BUILD(g.mux(g.signal(g.constant("10")), {g.a, g.b, g.c})), "c"},
                                                  {BUILD(g.mux(g.constant(""), {g.a, g.b})), "a"},
                                                  {BUILD(g.mux(g.constant("11"), {g.a, g.b, g.c})), nullptr},
                                                  {BUILD(g.mux(g.constant("0X"), {g.a, g.b})), nullptr}});
}

TEST(Optimization, ReadsPastMuxesWithTheSameOrTheOppositeCondition) {
    // Input 0 of the outer multiplexer is used while s is 0, when the inner one on s gives `a`;
    // under not(s) it gives `b`. The operands of the AND may be in either order. The AND of both
    // negations is not the opposite of and(s, t), since s = 1 and t = 0 make both 0. With the
    // two-bit `wide`, not(wide) = 00 means wide = 11, which is not input 1.
    expectRewrites(
        PASS(mergeNestedMuxes),
        {{BUILD(g.mux(g.s, {g.mux(g.s, {g.a, g.b}), g.c})), "mux(s, a, c)"},
         {BUILD(g.mux(g.logic(NOT, g.s), {g.signal(g.mux(g.s, {g.a, g.b})), g.c})), "mux(not(s), b, c)"},
         {BUILD(g.mux(g.logic(AND, g.s, g.t), {g.c, g.mux(g.logic(AND, g.t, g.s), {g.a, g.b})})),
          "mux(and(s, t), c, b)"},
         {BUILD(g.mux(g.logic(NOT, g.logic(AND, g.s, g.t)), {g.mux(g.logic(AND, g.s, g.t), {g.a, g.b}), g.c})),
          "mux(not(and(s, t)), b, c)"},
         {BUILD(g.mux(g.logic(AND, g.logic(NOT, g.s), g.logic(NOT, g.t)),
                      {g.mux(g.logic(AND, g.s, g.t), {g.a, g.b}), g.c})),
          nullptr},
         {BUILD(g.mux(g.s, {g.mux(g.t, {g.a, g.b}), g.c})), nullptr},
         {BUILD(g.mux(g.logic(NOT, g.wide), {g.mux(g.wide, {g.a, g.b}), g.c})), nullptr}});
}

TEST(Optimization, BypassesAMuxOnlyWhereEveryPathIsAbsorbed) {
    // The NOT keeps the two multiplexers apart, so the inner one can go only if nothing else looks
    // at the value.
    static constexpr auto inner = [](Example& g) { return g.logic(NOT, g.mux(g.s, {g.a, g.b})); };
    // The value reaches both data inputs, so it matters for either value of s and the inner
    // multiplexer must stay.
    static constexpr auto reconverging = [](Example& g, bool directPathFirst) {
        const NodePort y = inner(g);
        // The extra signal is created before the XOR and so becomes the first reader of y. A
        // search along the readers then meets the two paths in the opposite order.
        const NodePort direct = directPathFirst ? g.signal(y) : y;
        return g.mux(g.s, {g.logic(XOR, y, g.c), direct});
    };
    // While s is 0 the outer multiplexer shows not(a), and while it is 1 nobody sees the inner
    // value. Behind a register this fails, because s may differ by the time the value appears.
    expectRewrites(PASS(bypassAbsorbedMuxes),
                   {{BUILD(g.mux(g.s, {inner(g), g.c})), "mux(s, not(a), c)"},
                    {BUILD(g.mux(g.logic(NOT, g.s), {inner(g), g.c})), "mux(not(s), not(b), c)"},
                    {BUILD(g.mux(g.s, {g.reg(g.clock(), inner(g)), g.c})), nullptr},
                    {BUILD(reconverging(g, false)), nullptr},
                    {BUILD(reconverging(g, true)), nullptr}});
}

TEST(Optimization, TurnsFeedbackMuxesIntoEnables) {
    // Holding on input 0 means loading while s is 1, so s becomes the enable; holding on input 1
    // needs not(s). An enable already there is combined by AND. The two-bit selector stays, and so
    // does the one-bit vector next to an existing enable.
    expectRewrites(PASS(foldRegisterMuxEnableLoops), {{BUILD(g.holding(g.s, 0)), "Register(a, -, s)"},
                                                      {BUILD(g.holding(g.s, 1)), "Register(a, -, not(s))"},
                                                      {BUILD(g.holding(g.s, 0, g.t)), "Register(a, -, and(t, s))"},
                                                      {BUILD(g.holding(g.s, 1, g.t)), "Register(a, -, and(t, not(s)))"},
                                                      {BUILD(g.holding(g.wide, 0)), nullptr},
                                                      {BUILD(g.holding(g.input(1, "vector"), 0, g.t)), nullptr}});
}

TEST(Optimization, PropagatesConstantsAsFarAsTheyDecide) {
    // Loads 01 whenever s allows it, so its output is constant only if the reset value agrees.
    static constexpr auto constantRegister = [](Example& g, NodePort resetValue) {
        return g.logic(NOT, g.reg(g.clock(), g.constant("01"), resetValue, g.s));
    };
    // Both inputs have a meaning of their own here, so the constant must not replace the node.
    static constexpr auto overridden = [](Example& g) {
        auto* node = g.create<Node_ExportOverride>();
        node->connectInput(g.constant("01"));
        node->connectOverride(g.a);
        return NodePort{node, 0};
    };
    // AND with 00 is 00 whatever `a` is, so the NOT gives 11; with 01 the lower bit still depends
    // on `a`. The reset value X1 fits the data 01, because X may become 0, and a reset value
    // computed to 01 does too. With 00 or `a` the output can change, and the register stays.
    expectRewrites(PASS(propagateConstants),
                   {{BUILD(g.logic(NOT, g.signal(g.logic(AND, g.a, g.signal(g.constant("00")))))), "11"},
                    {BUILD(g.logic(AND, g.a, g.constant("01"))), nullptr},
                    {BUILD(constantRegister(g, {})), "10"},
                    {BUILD(constantRegister(g, g.constant("X1"))), "10"},
                    {BUILD(constantRegister(g, g.logic(NOT, g.logic(NOT, g.constant("01"))))), "10"},
                    {BUILD(constantRegister(g, g.constant("00"))), nullptr},
                    {BUILD(constantRegister(g, g.a)), nullptr},
                    {BUILD(overridden(g)), nullptr}});
}

TEST(Optimization, FoldsWhatDependsOnZeroBitsBeforeDisconnectingThem) {
    // Two zero-width values are equal, so EQ gives 1 and LT gives 0, which then selects `a`. An
    // empty shift amount or summand counts as zero, and an empty part adds nothing to a
    // concatenation.
    expectRewrites(PASS(DefaultPostprocessing::generalOptimization),
                   {{BUILD(g.compare(Node_Compare::EQ, g.empty(), g.empty())), "1"},
                    {BUILD(g.mux(g.compare(Node_Compare::LT, g.empty(), g.empty()), {g.a, g.b})), "a"},
                    {BUILD(g.mux(g.empty(), {g.a})), "a"},
                    {BUILD(g.shift(Node_Shift::LEFT, Node_Shift::LOGIC, g.a, g.empty())), "a"},
                    {BUILD(g.arithmetic(Node_Arithmetic::ADD, g.constant("10"), g.empty())), "10"},
                    {BUILD(g.concat({g.a, g.empty()})), "a"}});
}

TEST(Optimization, ResolvesTheFalseLoopOfAnIfElseAssignment) {
    Example g;
    const NodePort x = g.undriven(getOutputConnectionType(g.a));
    const NodePort condition = g.signal(g.logic(AND, g.s, g.t));
    // While the condition is 1, the outer selector is 0 and the inner multiplexer gives `a`; while
    // it is 0, `b` is taken. The inner input that reads x is therefore not used in either case,
    // and the loop disappears.
    g.drive(x, g.mux(g.logic(NOT, condition), {g.signal(g.mux(condition, {x, g.a})), g.b}));
    const Node_Pin* pin = g.output(x);
    DefaultPostprocessing::generalOptimization(g.circuit);
    EXPECT_EQ(formula(pin->getDriver(0)), "mux(and(s, t), b, a)");
}

TEST(Optimization, EndsOnCombinationalLoopsAndLeavesThemToBeReported) {
    using Link = NodePort (*)(Example&, NodePort);
    // Each entry is one stage of a loop, picked so that some pass has a reason to follow it:
    // negations, equal operands, rewires, selectors, and a constant selector that reduces the
    // stage to its own input.
    const Link links[] = {[](Example& g, NodePort x) { return g.logic(NOT, x); },
                          [](Example& g, NodePort x) { return g.logic(AND, x, x); },
                          [](Example& g, NodePort x) { return g.bit(x, 0); },
                          [](Example& g, NodePort x) {
                              return g.mux(g.s, {x, g.t});
                          },
                          [](Example& g, NodePort x) {
                              return g.mux(g.logic(NOT, x), {g.s, g.t});
                          },
                          [](Example& g, NodePort x) {
                              return g.mux(g.constantBit('0'), {x, g.t});
                          }};
    for (const Link link : links)
        for (const size_t length : {1, 2, 5}) {
            Example g;
            const NodePort start = g.undriven(BIT);
            NodePort x = start;
            for (size_t i = 0; i < length; ++i)
                x = link(g, x);
            g.drive(start, x);
            // Uses the loop as a selector twice, which draws the passes that compare and trace
            // conditions into it.
            g.output(g.mux(x, {g.mux(x, {g.a, g.b}), g.c}));
            g.output(g.mux(g.s, {x, g.t}));

            DefaultPostprocessing::generalOptimization(g.circuit);
            // The passes must end, and the loop must still be there for the evaluator to report.
            EXPECT_ERROR(utils::InternalError, "LOOPS_ARE_ERRORS", test::HookEvaluator(g.circuit))
                << "link " << std::ranges::find(links, link) - links << ", length " << length;
        }
}

TEST(Optimization, KeepsReferencedNodesAndThoseOutsideTheSubnet) {
    Example g;
    // Counted handles refer to these nodes from outside the graph. Their readers may be moved past
    // them, but the nodes themselves must survive: the outer signal stays and reads `b` directly
    // once the inner one is gone.
    const CountedNodePort rewire = g.slice(g.a, 0, 2), signal = g.signal(g.signal(g.b));
    const CountedNodePort gate = g.logic(NOT, g.constant("01"));
    const NodePort outside = g.logic(NOT, g.constant("11"));
    const Node_Pin *first = g.output(rewire), *second = g.output(gate), *third = g.output(outside);
    // Has to be created last, since back() below takes this node out of the subnet. The id is kept
    // rather than the pointer, which would dangle if the node were deleted.
    const uint64_t unusedId = g.logic(NOT, g.c).node->getId();

    Subnet subnet = Subnet::all(g.circuit);
    optimizeSubnet(g.circuit, subnet.remove(outside.node).remove(g.circuit.getNodes().back().get()));
    cullUnnamedSignalNodes(g.circuit);
    EXPECT_EQ(formula(first->getDriver(0)), "a");
    // Would fold to 10 if no handle held it. The gate below stays because it is outside the
    // subnet.
    EXPECT_EQ(formula(second->getDriver(0)), "not(01)");
    EXPECT_EQ(formula(third->getDriver(0)), "not(11)");
    EXPECT_EQ(signal.node->getDriver(0), g.b);
    EXPECT_TRUE(std::ranges::any_of(g.circuit.getNodes(), [&](const auto& node) { return node->getId() == unusedId; }));
}

TEST(Optimization, CullsSignalsThatSayNothingNew) {
    // A trailing # marks a signal with a comment and is not part of its name. One unnamed signal
    // must remain between the two pins. Equal names are merged just where they are adjacent, and a
    // comment protects its signal.
    const std::pair<std::vector<std::string>, std::string> chains[] = {
        {{"", "", ""}, "[]"}, {{"", "x", ""}, "[x]"}, {{"x", "x", "y", "x"}, "[x][y][x]"}, {{"x", "x#"}, "[x][x]"}};
    for (const auto& [names, expected] : chains) {
        Example g;
        NodePort chain = g.a;
        for (const std::string& name : names) {
            chain = g.signal(chain, name.substr(0, name.find('#')));
            chain.node->setComment(name.ends_with('#') ? "commented" : "");
        }
        const BaseNode* node = g.output(chain);
        cullUnnamedSignalNodes(g.circuit);
        cullSequentiallyDuplicatedSignalNodes(g.circuit);

        std::string left;
        // Walks from the output back to the input and puts each name in front, which restores the
        // order of the list.
        while ((node = node->getDriver(0).node) != g.a.node)
            left.insert(0, '[' + node->getName() + ']');
        EXPECT_EQ(left, expected);
    }
}

TEST(Optimization, CopesWithVeryLongChains) {
    Example g;
    NodePort value = g.a, constant = g.constant("01");
    // Recursing once per node would go 40,000 calls deep on either chain. All multiplexers share
    // s, so they reduce to mux(s, a, b), and the even number of negations gives 01 again.
    // formula() is recursive itself and is therefore called after the reduction.
    for (size_t i = 0; i < 20'000; ++i) {
        value = g.signal(g.mux(g.s, {value, g.b}));
        constant = g.signal(g.logic(NOT, constant));
    }
    const Node_Pin* pin = g.output(g.logic(XOR, value, constant));
    DefaultPostprocessing::generalOptimization(g.circuit);
    EXPECT_EQ(formula(pin->getDriver(0)), "xor(mux(s, a, b), 01)");
}

} // namespace
} // namespace tsvl::hlim
