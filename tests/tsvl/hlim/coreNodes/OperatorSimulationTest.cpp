/*
 * Checks the simulated results of the operator nodes against slow reference functions that work on
 * text. The operator tests build a small graph with GraphBuilder, and expectMatchesOracle feeds
 * the same random operands to a HookEvaluator and to the oracle, then compares the two texts. An
 * oracle gets its operands in the order in which the input pins were created, so the order of the
 * input() calls in a test is part of its meaning. The last tests cover open inputs, the value bits
 * under undefined results, graphs that must be refused, and whole random circuits.
 */
#include "support/Errors.h"
#include "tsvl/hlim/coreNodes/Node_Pin.h"
#include "tsvl/hlim/support/HookEvaluator.h"
#include "tsvl/hlim/support/RandomCircuit.h"
#include "tsvl/state/support/StateText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace tsvl::hlim {
namespace {

using test::GraphBuilder;
using test::HookEvaluator;
using utils::InternalError;

/// The oracles work on characters '0', '1' and 'X', most significant first, and know nothing of words or planes.
using Bits = std::string;
using Operands = std::vector<Bits>;
using Oracle = std::function<Bits(const Operands&)>;

// Zero and the widths around one and two 64-bit words, so that empty, partly filled, full and just
// begun words all occur.
constexpr size_t WIDTHS[] = {0, 1, 2, 63, 64, 65, 127, 128, 130};
// No operand exceeds 64 bits because arithmetic and compare refuse more, as
// RefusesWhatItCannotSimulate checks. The unequal pairs exercise the zero extension of the shorter
// operand.
constexpr std::pair<size_t, size_t> OPERAND_WIDTHS[] = {{0, 0}, {0, 3},   {3, 0},   {1, 1},  {4, 6},
                                                        {6, 4}, {63, 63}, {64, 64}, {64, 2}, {33, 64}};

// An empty text counts as defined, so zero-width operands take the normal path through the
// oracles.
bool isDefined(const Bits& bits) {
    return bits.find('X') == Bits::npos;
}

// Zero-extends or cuts at the most significant end by prepending `width` zeros and dropping as
// many characters as `bits` has. "101" at width 5 becomes "00000101" and then "00101"; at width 2
// it becomes "00101" and then "01".
Bits resized(const Bits& bits, size_t width) {
    return (Bits(width, '0') + bits).substr(bits.size());
}

// The leading '0' makes an empty text read as 0, where std::stoull would throw. Callers check
// isDefined first, since parsing would just stop at an 'X'.
uint64_t toNumber(const Bits& bits) {
    return std::stoull('0' + bits, nullptr, 2);
}

// One alphabet is drawn for the whole operand and not for each bit. This makes all zeros, all ones
// and sparse values frequent even at 64 bits, where independent bits would practically never give
// a zero divisor or a small shift amount.
Bits randomBits(std::mt19937& random, size_t width) {
    constexpr std::string_view ALPHABETS[] = {"01", "01", "01", "0", "1", "01X", "00000001", "0000000011111111X"};
    const std::string_view alphabet = ALPHABETS[random() % std::size(ALPHABETS)];
    Bits bits(width, '0');
    for (char& bit : bits)
        bit = alphabet[random() % alphabet.size()];
    return bits;
}

/// Feeds all input pins at random. The values under undefined bits are random too, and must not matter.
void expectMatchesOracle(GraphBuilder& g, NodePort result, const Oracle& oracle) {
    // The fixed seed makes a failure repeat with the same operands.
    std::mt19937 random(1);
    HookEvaluator evaluator(g.circuit);
    for (size_t round = 0; round < 100; ++round) {
        Operands operands;
        for (const Node_Pin* pin : g.inputs) {
            // The operand is kept as text for the oracle, while the pin gets the same bits as a
            // state.
            operands.push_back(randomBits(random, pin->getConnectionType().width));
            sim::BitVectorState value = test::stateFromText(operands.back());
            for (size_t i = 0; i < value.size(); ++i)
                if (!value.get(sim::DefaultConfig::DEFINED, i))
                    value.set(sim::DefaultConfig::VALUE, i, random() % 2);
            evaluator.setInput(pin, value);
        }
        evaluator.evaluate();
        // ASSERT leaves only this helper, so the first mismatch ends the rounds for this graph and
        // the calling test goes on with its next case.
        ASSERT_EQ(evaluator.getText(result), oracle(operands))
            << result.node->getTypeName() << " of " << testing::PrintToString(operands);
    }
}

/// A gate's output is known if it is the same for everything that its inputs could be.
char gate(std::string_view truthTable, char a, char b) {
    // Collects the outputs of all table rows that the inputs allow; row 2 * x + y holds the output
    // for a = x and b = y. For AND, "0001", inputs '0' and 'X' reach rows 0 and 1, both '0', so
    // the result is '0'. Inputs '1' and 'X' reach rows 2 and 3, which differ, so it is 'X'.
    std::set<char> results;
    for (const int x : {0, 1})
        for (const int y : {0, 1})
            if ((a == 'X' || a == '0' + x) && (b == 'X' || b == '0' + y))
                results.insert(truthTable[2 * x + y]);
    return results.size() == 1 ? *results.begin() : 'X';
}

// The copy of `a` is also the output. The two texts must have equal length, as the transform ends
// with the shorter one and would leave the rest of `a` unchanged.
Bits bitwise(std::string_view truthTable, Bits a, const Bits& b) {
    std::ranges::transform(a, b, a.begin(), [&](char x, char y) { return gate(truthTable, x, y); });
    return a;
}

TEST(OperatorSimulation, LogicMatchesTruthTables) {
    // Indexed by the operator's enumerator, so the rows must follow the order from AND to NOT. The
    // row for NOT, "1100", ignores its second input.
    constexpr const char* TRUTH_TABLES[] = {"0001", "1110", "0111", "1000", "0110", "1001", "1100"};
    for (const size_t width : WIDTHS)
        for (uint32_t op = Node_Logic::AND; op <= Node_Logic::NOT; ++op)
            for (const bool hasSecond : {false, true}) {
                // NOT has no second operand, and GraphBuilder::logic checks that none is given.
                if (hasSecond && op == Node_Logic::NOT)
                    continue;
                GraphBuilder g;
                const NodePort a = g.input(width);
                const NodePort result = g.logic(Node_Logic::Op(op), a, hasSecond ? g.input(width) : NodePort{});
                // A missing second operand counts as undefined in all bits, so AND still yields
                // '0' wherever the first operand is '0'.
                expectMatchesOracle(g, result, [&](const Operands& in) {
                    return bitwise(TRUTH_TABLES[op], in[0], hasSecond ? in[1] : Bits(width, 'X'));
                });
            }
}

/// With a carry of -1 for a borrow when `sign` is -1.
Bits rippleAdd(Bits a, const Bits& b, int sign) {
    // Runs from the last character, the least significant bit, to the first. The carry out of the
    // top is dropped, so results wrap: "00" minus "01" gives "11".
    int carry = 0;
    for (size_t i = a.size(); i-- > 0;) {
        const int sum = (a[i] - '0') + sign * (b[i] - '0') + carry;
        a[i] = sum & 1 ? '1' : '0';
        // The shift rounds down for negative sums too: -1 gives bit 1 and carry -1, and -2 gives
        // bit 0 and carry -1.
        carry = sum >> 1;
    }
    return a;
}

// Takes the digits of `b` from the top, doubling the product before each addition and losing what
// leaves the width. "011" times "010" goes through "000" and "011" to "110".
Bits longMultiply(const Bits& a, const Bits& b) {
    Bits product(a.size(), '0');
    for (const char digit : b) {
        product = product.substr(1) + '0';
        if (digit == '1')
            product = rippleAdd(product, a, 1);
    }
    return product;
}

// School division, one digit of `a` at a time. A divisor without a '1', which includes the empty
// one, makes both quotient and remainder undefined.
Bits longDivide(const Bits& a, const Bits& b, bool wantRemainder) {
    if (b.find('1') == Bits::npos)
        return Bits(a.size(), 'X');
    // The extra bit gives the doubled remainder, at most 2 * b - 1, room at any length of `a`.
    // Remainder and divisor thus have equal length, so comparing them as text orders them as
    // numbers.
    const Bits divisor = '0' + b;
    Bits quotient;
    Bits remainder(divisor.size(), '0');
    for (const char digit : a) {
        remainder = remainder.substr(1) + digit;
        quotient += remainder >= divisor ? '1' : '0';
        if (quotient.back() == '1')
            remainder = rippleAdd(remainder, divisor, -1);
    }
    // The remainder is now smaller than `b`, so the bit cut off here is '0'.
    return wantRemainder ? remainder.substr(1) : quotient;
}

TEST(OperatorSimulation, ArithmeticMatchesPencilAndPaper) {
    for (const auto& [widthA, widthB] : OPERAND_WIDTHS)
        for (uint32_t op = Node_Arithmetic::ADD; op <= Node_Arithmetic::REM; ++op) {
            GraphBuilder g;
            // Created in its own statement because C++ leaves the order of evaluating function
            // arguments open, and in[0] must be this pin.
            const NodePort first = g.input(widthA);
            const size_t width = std::max(widthA, widthB);
            expectMatchesOracle(g, g.arithmetic(Node_Arithmetic::Op(op), first, g.input(widthB)),
                                [&](const Operands& in) {
                                    const Bits a = resized(in[0], width);
                                    const Bits b = resized(in[1], width);
                                    // One undefined bit in either operand makes the whole result
                                    // undefined, unlike in the logic operators.
                                    if (!isDefined(a + b))
                                        return Bits(width, 'X');
                                    switch (op) {
                                    case Node_Arithmetic::ADD: return rippleAdd(a, b, 1);
                                    case Node_Arithmetic::SUB: return rippleAdd(a, b, -1);
                                    case Node_Arithmetic::MUL: return longMultiply(a, b);
                                    default: return longDivide(a, b, op == Node_Arithmetic::REM);
                                    }
                                });
        }
}

TEST(OperatorSimulation, CompareMatchesTextOrder) {
    // Each row holds the answers for less, equal and greater, and the rows follow the enumerators
    // from EQ to GEQ. The column is (a >= b) + (a > b): 0 for less, 1 for equal, 2 for greater.
    constexpr const char* WHEN_LESS_EQUAL_GREATER[] = {"010", "101", "100", "001", "110", "011"};
    for (const auto& [widthA, widthB] : OPERAND_WIDTHS)
        for (uint32_t op = Node_Compare::EQ; op <= Node_Compare::GEQ; ++op) {
            GraphBuilder g;
            const NodePort first = g.input(widthA);
            expectMatchesOracle(g, g.compare(Node_Compare::Op(op), first, g.input(widthB)), [&](const Operands& in) {
                const Bits a = resized(in[0], 64);
                // A zero-width first operand compares as equal to whatever the second holds, even
                // undefined bits. A zero-width second operand is extended to zeros instead. The
                // common length of 64 lets text order stand for numeric order.
                const Bits b = in[0].empty() ? a : resized(in[1], 64);
                return Bits(1, isDefined(a + b) ? WHEN_LESS_EQUAL_GREATER[op][(a >= b) + (a > b)] : 'X');
            });
        }
}

Bits shiftOneByOne(Node_Shift::Direction direction, Node_Shift::Kind kind, Bits bits, const Bits& amount) {
    // Returning early for an empty operand also keeps the modulo and the accesses to its first and
    // last character below from meeting an empty text.
    if (!isDefined(amount) || bits.empty())
        return Bits(bits.size(), 'X');
    // A right shift is done as a left shift of the mirrored text, which is mirrored back at the
    // end.
    if (direction == Node_Shift::RIGHT)
        std::ranges::reverse(bits);
    // Once as many steps as bits are done, further ones change nothing except in a rotation, so
    // the cap keeps the loop short for 64-bit amounts.
    const size_t steps =
        kind == Node_Shift::ROTATE ? toNumber(amount) % bits.size() : std::min(toNumber(amount), bits.size());
    for (size_t step = 0; step < steps; ++step) {
        // Indexed by kind, in the order LOGIC, FILL, ARITHMETIC, ROTATE. For an arithmetic right
        // shift of "1000" by one, the mirrored "0001" becomes "0011", which is "1100" when
        // mirrored back.
        const char entering[] = {'0', '1', bits.back(), bits.front()};
        bits = bits.substr(1) + entering[kind];
    }
    if (direction == Node_Shift::RIGHT)
        std::ranges::reverse(bits);
    return bits;
}

TEST(OperatorSimulation, ShiftMatchesSingleSteps) {
    for (const size_t width : WIDTHS)
        for (const size_t amountWidth : {0, 3, 8, 64})
            for (const auto direction : {Node_Shift::LEFT, Node_Shift::RIGHT})
                for (const auto kind :
                     {Node_Shift::LOGIC, Node_Shift::FILL, Node_Shift::ARITHMETIC, Node_Shift::ROTATE}) {
                    GraphBuilder g;
                    const NodePort operand = g.input(width);
                    expectMatchesOracle(
                        g, g.shift(direction, kind, operand, g.input(amountWidth)),
                        [&](const Operands& in) { return shiftOneByOne(direction, kind, in[0], in[1]); });
                }
}

// A defined selector beyond the data gives an undefined result. A selector with any undefined bit
// makes all data inputs candidates, even those its known bits rule out: "10" and "11" then merge
// to "1X".
Bits selectOrAgree(const Bits& selector, const Operands& data) {
    Bits result = data[0];
    if (isDefined(selector))
        return toNumber(selector) < data.size() ? data[toNumber(selector)] : Bits(result.size(), 'X');
    for (const Bits& other : data)
        std::ranges::transform(result, other, result.begin(), [](char a, char b) { return a == b ? a : 'X'; });
    return result;
}

TEST(OperatorSimulation, MultiplexerSelectsOrKeepsWhatAllInputsAgreeOn) {
    // Pairs of selector width and number of data inputs. {1, 1}, {2, 3} and {64, 2} let the
    // selector point past the last input.
    constexpr std::pair<size_t, size_t> SHAPES[] = {{0, 1}, {1, 1}, {1, 2}, {2, 3}, {2, 4}, {64, 2}};
    for (const size_t width : WIDTHS)
        for (const auto& [selectorWidth, numData] : SHAPES) {
            GraphBuilder g;
            std::vector<NodePort> data(numData);
            std::ranges::generate(data, [&] { return g.input(width); });
            // The data pins already exist here, so the selector is the last operand.
            expectMatchesOracle(g, g.mux(g.input(selectorWidth), data), [](const Operands& in) {
                return selectOrAgree(in.back(), {in.begin(), in.end() - 1});
            });
        }
}

TEST(OperatorSimulation, PriorityConditionalTakesTheFirstChoiceThatHolds) {
    for (const size_t width : WIDTHS)
        for (const size_t numChoices : {0, 1, 3}) {
            GraphBuilder g;
            std::vector<GraphBuilder::Choice> choices(numChoices);
            // Braces evaluate their elements from left to right, so each condition's pin comes
            // just before that of its value.
            std::ranges::generate(choices, [&] { return GraphBuilder::Choice{g.inputBit(), g.input(width)}; });
            expectMatchesOracle(g, g.priority(choices, g.input(width)), [&](const Operands& in) {
                // The operands are pairs followed by the fallback, so the loop stops before the
                // last one; with three choices, i takes 0, 2 and 4 of seven operands. An undefined
                // condition decides the result as soon as no earlier one holds.
                for (size_t i = 0; i + 1 < in.size(); i += 2)
                    if (in[i] != "0")
                        return in[i] == "1" ? in[i + 1] : Bits(width, 'X');
                return in.back();
            });
        }
}

TEST(OperatorSimulation, RewireMovesBitsWithTheirDefinedness) {
    for (const size_t width : WIDTHS)
        for (const size_t offset : {0, 1, 8, 64, 70}) {
            // Ranges are added from the least significant bit upwards, so the expected text lists
            // them in reverse. The largest case reads bits 70 to 199, up to the very end of the
            // 200-bit input.
            RewireOperation operation;
            operation.addConstant(OutputRange::CONST_ONE, 3).addInput(0, offset, width).addInput(1, 0, 2);
            operation.addConstant(OutputRange::CONST_ZERO, width).addInput(2, 0, width);
            GraphBuilder g;
            // The unconnected second source creates no pin, so source 2 is in[1], and the two bits
            // read from source 1 are undefined.
            expectMatchesOracle(g, g.rewire({g.input(200), {}, g.input(width)}, operation), [&](const Operands& in) {
                return in[1] + Bits(width, '0') + "XX" + in[0].substr(200 - offset - width, width) + "111";
            });
        }
}

TEST(OperatorSimulation, ConstantsKeepTheirValueFromPowerOn) {
    std::mt19937 random(1);
    for (const size_t width : WIDTHS) {
        // An exclusive or mixes two random patterns and keeps a bit undefined where either is.
        const Bits value = bitwise("0110", randomBits(random, width), randomBits(random, width));
        GraphBuilder g;
        expectMatchesOracle(g, g.constant(value), [&](const Operands&) { return value; });
    }
}

TEST(OperatorSimulation, UnconnectedInputsAreUndefined) {
    for (const bool throughSignal : {false, true}) {
        GraphBuilder g;
        // Covers both an input with nothing connected and one fed by a signal that has no driver
        // itself.
        const NodePort open = throughSignal ? g.undriven({ConnectionType::BITVEC, 2}) : NodePort{};
        const NodePort one = g.constant("01");
        // These three nodes are built with a connected operand that is then replaced by `open`;
        // the expected texts show that they keep their width of two bits.
        const NodePort rotated = g.shift(Node_Shift::LEFT, Node_Shift::ROTATE, one, one);
        rotated.node->connectInput(Node_Shift::OPERAND, open);
        const NodePort chosen = g.priority({{g.constantBit('1'), one}}, one);
        // Input 0 is the default and input 2 the value of the first choice.
        chosen.node->connectInput(2, open);
        const NodePort fallback = g.priority({}, one);
        fallback.node->connectInput(0, open);

        // An open input matters only where it can reach the result: the multiplexer that selects
        // `one` yields "01" although its other input is open.
        const std::pair<NodePort, Bits> cases[] = {
            {g.logic(Node_Logic::AND, open, one), "0X"},
            {g.arithmetic(Node_Arithmetic::ADD, one, open), "XX"},
            {g.compare(Node_Compare::EQ, open, one), "X"},
            {g.shift(Node_Shift::LEFT, Node_Shift::LOGIC, one, open), "XX"},
            {rotated, "XX"},
            {g.mux(open, {one, one}), "XX"},
            {g.mux(one, {one, open}), "XX"},
            {g.mux(one, {open, one}), "01"},
            {g.mux(g.constantBit('X'), {one, open}), "XX"},
            {g.mux(g.constantBit('X'), {open, one}), "XX"},
            {g.priority({{open, one}, {g.constantBit('1'), one}}, one), "XX"},
            {chosen, "XX"},
            {fallback, "XX"},
            {g.slice(open, 1, 1), "X"},
        };
        // There are no input pins to set, so the values are read without a call to evaluate().
        const HookEvaluator evaluator(g.circuit);
        for (const auto& [result, expected] : cases)
            EXPECT_EQ(evaluator.getText(result), expected) << result.node->getTypeName() << ' ' << result.node->getId();
    }
}

TEST(OperatorSimulation, UndefinedResultsHaveKnownValueBits) {
    GraphBuilder g;
    const NodePort a = g.input(4);
    const NodePort sum = g.arithmetic(Node_Arithmetic::ADD, a, g.constant("0001"));
    const NodePort merged = g.mux(g.constantBit('X'), {g.constant("1010"), g.constant("1001")});
    HookEvaluator evaluator(g.circuit);
    // The first round gives 5 + 1 = 6. The second makes the sum undefined, and its value bits must
    // still be 0b0110.
    for (const char* value : {"0101", "X000"}) {
        evaluator.setInput(a.node, test::stateFromText(value));
        evaluator.evaluate();
    }
    EXPECT_EQ(evaluator.getValue(sum).extract(sim::DefaultConfig::VALUE, 0, 4), 0b0110u);
    // Read as text this would be "10XX", but the value bits must be those of the first data input.
    EXPECT_EQ(evaluator.getValue(merged).extract(sim::DefaultConfig::VALUE, 0, 4), 0b1010u);
}

TEST(OperatorSimulation, RefusesWhatItCannotSimulate) {
    using G = GraphBuilder;
    // Building and constructing the evaluator both happen inside the call, so a refusal at either
    // point is caught.
    const auto simulate = [](void (*build)(G&)) {
        G g;
        build(g);
        HookEvaluator{g.circuit};
    };
    const std::pair<const char*, void (*)(G&)> cases[] = {
        {"Arithmetic with more than 64 bits", [](G& g) { g.arithmetic(Node_Arithmetic::ADD, g.input(65), {}); }},
        {"Can't do arithmetic on booleans!",
         [](G& g) { g.arithmetic(Node_Arithmetic::ADD, g.constantBit('0'), g.constantBit('1')); }},
        {"Compare with more than 64 bits", [](G& g) { g.compare(Node_Compare::EQ, g.input(3), g.input(65)); }},
        {"different interpretations", [](G& g) { g.compare(Node_Compare::EQ, g.input(1), g.inputBit()); }},
        {"Unhandled case!", [](G& g) { g.compare(Node_Compare::LT, g.constantBit('0'), g.constantBit('1')); }},
        {"more than 64 bit selector", [](G& g) { g.mux(g.input(65), {g.input(1)}); }},
        {"reads 9 bits of its input in_0, which has only 8", [](G& g) { g.slice(g.input(8), 6, 3); }},
        {"range.inputIdx < getNumInputPorts()", [](G& g) { g.rewire({}, RewireOperation().addInput(0, 0, 1)); }},
        {"reads 5 bits of its input in_0",
         [](G& g) {
             g.mux(g.inputBit(), {g.input(4), g.input(5)});
         }},
        {"reads 5 bits of its input default",
         [](G& g) {
             g.priority({{g.inputBit(), g.input(5)}}, g.input(4));
         }},
    };
    for (const auto& refused : cases)
        EXPECT_ERROR(InternalError, refused.first, simulate(refused.second));
    // Kept out of the table because it raises a DesignError and not an InternalError.
    EXPECT_ERROR(utils::DesignError, "no impl",
                 simulate([](G& g) { g.shift(Node_Shift::LEFT, Node_Shift::LOGIC, g.input(8), g.input(65)); }));
}

/// All output bits of some cycles that follow a reset.
Bits runRandomCircuit(uint64_t seed, const test::RandomCircuitOptions& options) {
    test::RandomCircuit g(seed, options);
    HookEvaluator evaluator(g.circuit);
    Bits trace;
    for (size_t cycle = 0; cycle < 8; ++cycle) {
        // Reset is active in the first cycle only.
        evaluator.setReset(cycle == 0);
        const std::vector<sim::BitVectorState> stimulus = g.nextStimulus();
        for (size_t i = 0; i < stimulus.size(); ++i)
            evaluator.setInput(g.inputs[i], stimulus[i]);
        evaluator.cycle();
        for (const Node_Pin* pin : g.outputs)
            trace += test::stateToText(evaluator.getValue(pin));
    }
    return trace;
}

// Comparisons on random circuits prove little if these are mostly undefined.
TEST(OperatorSimulation, RandomCircuitsRepeatAndAreMostlyDefined) {
    Bits all;
    for (uint64_t seed = 0; seed < 30; ++seed) {
        const Bits trace = runRandomCircuit(seed, {});
        // Graph and stimulus must both depend on nothing but the seed. Comparing inside
        // EXPECT_TRUE keeps two long traces out of a failure message.
        EXPECT_TRUE(trace == runRandomCircuit(seed, {})) << "seed " << seed;
        all += trace;
        // With division, undefined values and unconnected inputs switched off, not a single output
        // bit may be undefined after the reset.
        EXPECT_TRUE(isDefined(runRandomCircuit(
            seed, {.division = false, .undefinedValues = false, .unconnectedInputs = false, .groups = true})))
            << "seed " << seed;
    }
    const auto undefinedShare = double(std::ranges::count(all, 'X')) / double(all.size());
    // The lower bound ensures that undefined bits do reach the outputs, and the upper one that
    // enough defined bits remain to compare.
    EXPECT_GT(undefinedShare, 0.05);
    EXPECT_LT(undefinedShare, 0.4);
}

} // namespace
} // namespace tsvl::hlim
