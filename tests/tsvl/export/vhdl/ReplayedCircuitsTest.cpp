/*
 * Exports circuits to VHDL and replays them in GHDL, to see that the text behaves as the simulated
 * circuit does and, in many tests, that it can be synthesised. In the Expressions fixture,
 * operands supplies the forms, addBinary pairs them, readInEveryContext reads each result, and
 * TearDown checks the whole circuit at once. The other tests build registers, memories, awkward
 * names and seeded random circuits. Post-processing changes a circuit in place, so a check of the
 * untouched form has to come before it.
 */
#include "tsvl/export/support/GhdlReplay.h"
#include "tsvl/hlim/coreNodes/Node_ClkRst2Signal.h"
#include "tsvl/hlim/coreNodes/Node_Pin.h"
#include "tsvl/hlim/support/RandomCircuit.h"
#include "tsvl/hlim/supportNodes/Node_MemPort.h"
#include "tsvl/hlim/supportNodes/Node_Memory.h"
#include "tsvl/postprocessing/DefaultPostprocessing.h"
#include "tsvl/state/support/StateText.h"

#include <bit>

namespace tsvl::vhdl {
namespace {

using namespace hlim;
using test::GhdlReplay;
using test::GraphBuilder;
using ResetType = RegisterAttributes::ResetType;
using Active = RegisterAttributes::Active;

/// GHDL starts anew for each file.
constexpr const char* ONE_FILE = "vhdl/design.vhd";

constexpr ConnectionType BIT{ConnectionType::BOOL, 1};

constexpr ConnectionType vectorOf(size_t width) {
    return {ConnectionType::BITVEC, width};
}

constexpr ConnectionType ALL_TYPES[] = {BIT, vectorOf(0), vectorOf(1), vectorOf(3)};
constexpr ConnectionType VECTOR_TYPES[] = {vectorOf(0), vectorOf(1), vectorOf(3)};

// Takes width bits of the repeating 10110, beginning at start, so that literals with index 0 and 1
// differ unless they are empty: pattern(0, 3) is 101 and pattern(1, 3) is 011.
std::string pattern(size_t start, size_t width) {
    std::string bits;
    for (size_t i = start; i < start + width; ++i)
        bits += "10110"[i % 5];
    return bits;
}

void expectSoundAfterPostprocessing(Circuit& circuit) {
    circuit.postprocess(DefaultPostprocessing());
    const GhdlReplay replay(circuit, {.cycles = 64, .destination = ONE_FILE});
    EXPECT_TRUE(replay.passes());
    EXPECT_TRUE(replay.synthesizes());
}

/// One kind of node over all forms of operands, and read in all the ways that an expression can be. The circuit is not
/// optimised, so that constants and single bits reach the export as they are.
class Expressions : public testing::Test {
protected:
    /// Builds a new value on every call: one with a second reader would be read by name.
    using Maker = std::function<NodePort()>;

    // Makes the input on the first request for this type and index and returns the same port
    // afterwards. A new map entry has no node yet, which is how the first request is recognised.
    NodePort pin(ConnectionType type, size_t index) {
        NodePort& port = m_pins[{type.interpretation, type.width, index}];
        return port.node ? port : port = g.input(type);
    }

    NodePort literal(ConnectionType type, size_t index) {
        return g.constant(test::stateFromText(pattern(index, type.width)), type.interpretation);
    }

    /// Operands whose VHDL differs in kind: a name, a pin, a literal and single bits put together.
    std::vector<Maker> operands(ConnectionType type, size_t index) {
        // A BIT is picked out of a wider pin; a vector is joined from its own BIT pins, none at
        // all for width zero. The makers run after this call has returned, hence the captures by
        // value.
        const auto fromBits = [=, this] {
            std::vector<NodePort> bits;
            for (size_t i = 0; i < type.width; ++i)
                bits.push_back(pin(BIT, index + i));
            return type == BIT ? g.bit(pin(vectorOf(3), index), 1) : g.concat(bits);
        };
        return {[=, this] { return g.signal(pin(type, index), "named"); }, [=, this] { return pin(type, index); },
                [=, this] { return literal(type, index); }, fromBits};
    }

    void readInEveryContext(const Maker& make) {
        const ConnectionType type = getOutputConnectionType(make());
        // The three-way multiplexer fits no selector width exactly: one bit reaches two of the
        // choices, while three bits can also name 3 to 7, for which there is no choice.
        std::vector<NodePort> results = {
            g.signal(make(), "result"),
            g.logic(Node_Logic::XOR, literal(type, 0), make()),
            g.compare(Node_Compare::EQ, make(), literal(type, 1)),
            g.concat({g.constant("1"), make()}),
            g.mux(make(), {literal(BIT, 0), pin(BIT, 0), literal(BIT, 1)}),
            g.reg(clock, make(), literal(type, 0)),
        };
        if (type != BIT)
            results.push_back(g.arithmetic(Node_Arithmetic::ADD, g.constant("01"), make()));
        // A value of width zero has no top bit, and width - 1 would wrap around.
        if (type.width > 0)
            results.push_back(g.bit(make(), type.width - 1));
        // A value of width one, as BIT or as vector, can also act as a condition: plain, inverted,
        // or as the enable of a register.
        if (type.width == 1) {
            results.push_back(g.mux(make(), {literal(BIT, 0), literal(BIT, 1)}));
            results.push_back(g.mux(g.logic(Node_Logic::NOT, make()), {literal(BIT, 0), literal(BIT, 1)}));
            results.push_back(g.reg(clock, pin(BIT, 0), literal(BIT, 0), make()));
            results.push_back(g.rewire({make()}, RewireOperation().addInput(0, 0, 1)));
        }
        g.output(make());
        g.output(g.concat(results));
    }

    /// Applies `operation` to operands of each form: all pairs of forms, shared out over the calls.
    template<class Operation>
    void addBinary(ConnectionType leftType, ConnectionType rightType, Operation operation) {
        const std::vector<Maker> left = operands(leftType, 0);
        const std::vector<Maker> right = operands(rightType, 1);
        // Call number k, counted from 0, pairs form i on the left with form (i + k) % 4 on the
        // right, so four calls in a row cover all 16 pairs. Call 1, for example, joins a name with
        // a pin and the bits with a name.
        for (size_t i = 0; i < left.size(); ++i)
            readInEveryContext([&] { return operation(left[i](), right[(i + m_numCalls) % right.size()]()); });
        ++m_numCalls;
    }

    void TearDown() override {
        EXPECT_TRUE(GhdlReplay(g.circuit, {.destination = ONE_FILE}).passes());
        // GHDL's synthesis cannot evaluate every operator on literals, which post-processing leaves none of.
        g.circuit.postprocess(DefaultPostprocessing());
        EXPECT_TRUE(GhdlReplay(g.circuit, {.cycles = 1, .destination = ONE_FILE}).synthesizes());
    }

    GraphBuilder g;
    Clock* clock = g.clock();

private:
    std::map<std::tuple<ConnectionType::Interpretation, size_t, size_t>, NodePort> m_pins;
    size_t m_numCalls = 0;
};

TEST_F(Expressions, Sources) {
    for (const ConnectionType type : ALL_TYPES) {
        for (const Maker& operand : operands(type, 0))
            readInEveryContext(operand);
        readInEveryContext([&] { return g.undriven(type); });
        readInEveryContext([&] { return g.constant(sim::BitVectorState(type.width), type.interpretation); });
        // The extra output is a second reader, so the constant called limit is read by name and
        // not written into the expression.
        readInEveryContext([&] {
            const NodePort constant = literal(type, 0);
            constant.node->setName("limit");
            g.output(constant);
            return constant;
        });
    }
    readInEveryContext([&] {
        auto* resetLine = g.create<Node_ClkRst2Signal>();
        resetLine->setClock(clock);
        return NodePort{resetLine, 0};
    });
}

TEST_F(Expressions, Logic) {
    for (const ConnectionType type : ALL_TYPES)
        for (size_t op = 0; op <= Node_Logic::NOT; ++op)
            addBinary(type, type, [&](NodePort a, NodePort b) {
                // NOT has one operand, so its second input stays unconnected. The loop runs by
                // number up to NOT, so an operator placed after it in the enumeration would not be
                // covered.
                return g.logic(Node_Logic::Op(op), a, op == Node_Logic::NOT ? NodePort{} : b);
            });
}

// Each pair of widths comes up again nine calls later, for the next operator. As 9 % 4 is 1, the
// pairing of forms moves on by one: two empty vectors are added in call 0, subtracted in call 9
// and multiplied in call 18.
TEST_F(Expressions, Arithmetic) {
    for (const auto op : {Node_Arithmetic::ADD, Node_Arithmetic::SUB, Node_Arithmetic::MUL})
        for (const ConnectionType left : VECTOR_TYPES)
            for (const ConnectionType right : VECTOR_TYPES)
                addBinary(left, right, [&](NodePort a, NodePort b) { return g.arithmetic(op, a, b); });
}

TEST_F(Expressions, Division) {
    // numeric_std cannot divide by zero, so the divisors are odd.
    for (const auto op : {Node_Arithmetic::DIV, Node_Arithmetic::REM})
        for (const ConnectionType left : VECTOR_TYPES)
            for (const ConnectionType right : VECTOR_TYPES)
                addBinary(left, right, [&](NodePort a, NodePort b) {
                    // The constant takes the lowest bit, which makes the divisor 2 * b + 1: 1 for
                    // an empty b, 5 for b = 2 and 15 for b = 7.
                    return g.arithmetic(op, a, g.concat({g.constant("1"), b}));
                });
}

TEST_F(Expressions, Comparisons) {
    for (size_t op = 0; op <= Node_Compare::GEQ; ++op) {
        const auto compare = [&](NodePort a, NodePort b) { return g.compare(Node_Compare::Op(op), a, b); };
        for (const auto& [left, right] : {std::pair(0, 0), {0, 3}, {3, 0}, {1, 3}, {3, 3}})
            addBinary(vectorOf(left), vectorOf(right), compare);
    }
    // Listing both operators twice gives the four calls that addBinary needs for all pairs of
    // forms; each operator meets half of them.
    for (const auto op : {Node_Compare::EQ, Node_Compare::NEQ, Node_Compare::EQ, Node_Compare::NEQ})
        addBinary(BIT, BIT, [&](NodePort a, NodePort b) { return g.compare(op, a, b); });
}

TEST_F(Expressions, Rewires) {
    for (const ConnectionType type : ALL_TYPES)
        for (const ConnectionType other : ALL_TYPES)
            addBinary(type, other, [&](NodePort a, NodePort b) { return g.concat({a, b}); });
    for (const Maker& vector : operands(vectorOf(3), 0))
        for (const size_t width : {0, 1, 2})
            readInEveryContext([&] { return g.slice(vector(), 1, width); });
    for (const auto interpretation : {ConnectionType::BOOL, ConnectionType::BITVEC})
        readInEveryContext(
            [&] { return g.rewire({}, RewireOperation().addConstant(OutputRange::CONST_ONE, 1), interpretation); });
    readInEveryContext([&] { return g.concat(std::vector(40, pin(BIT, 0))); });
}

TEST_F(Expressions, Selections) {
    for (const ConnectionType type : ALL_TYPES) {
        for (const ConnectionType selector : ALL_TYPES)
            addBinary(selector, type, [&](NodePort s, NodePort a) { return g.mux(s, {a, pin(type, 2)}); });
        // Five choices for a three-bit selector leave the values 5, 6 and 7 unmatched.
        addBinary(vectorOf(3), type, [&](NodePort s, NodePort a) {
            return g.mux(s, {a, pin(type, 0), literal(type, 0), pin(type, 2), literal(type, 1)});
        });
        addBinary(BIT, type, [&](NodePort s, NodePort a) {
            return g.priority({{s, a}, {pin(BIT, 2), literal(type, 0)}}, pin(type, 2));
        });
        readInEveryContext([&] { return g.priority({}, pin(type, 2)); });
    }
}

TEST(ReplayedCircuits, RegistersOfEachEdgeAndReset) {
    using enum Clock::TriggerEvent;
    for (const auto& [edge, level] : {std::pair(RISING, Active::HIGH), {FALLING, Active::LOW}}) {
        GraphBuilder g;
        Clock* root = g.clock();
        root->setTriggerEvent(edge);
        root->getRegAttribs().resetActive = level;
        const NodePort data = g.input(4);
        const NodePort enable = g.inputBit();
        for (const ResetType type : {ResetType::SYNCHRONOUS, ResetType::ASYNCHRONOUS, ResetType::NONE})
            for (const Active ownLevel : {Active::HIGH, Active::LOW}) {
                // Six derived clocks per round cover each reset type with both levels, so three of
                // them want the reset level opposite to that of the root.
                Clock* clock = g.circuit.createDerivedClock(root);
                clock->getRegAttribs().resetType = type;
                clock->getRegAttribs().resetActive = ownLevel;
                const NodePort first = g.reg(clock, data, g.constant("1010"), enable);
                g.output(g.reg(clock, first, g.constant("0110")));
            }
        g.output(g.reg(root, g.reg(root, data)));
        expectSoundAfterPostprocessing(g.circuit);
    }
}

TEST(ReplayedCircuits, RegistersOnOtherEdgesThanTheirClockPin) {
    using enum Clock::TriggerEvent;
    GraphBuilder g;
    Clock* root = g.clock();
    const NodePort data = g.reg(root, g.input(4), g.constant("1010"));
    for (const Clock::TriggerEvent edge : {FALLING, RISING_AND_FALLING}) {
        Clock* clock = g.circuit.createDerivedClock(root);
        clock->setTriggerEvent(edge);
        g.output(g.reg(clock, g.reg(clock, data, g.constant("0110")), g.constant("0011")));
    }
    const GhdlReplay replay(g.circuit);
    EXPECT_TRUE(replay.passes());
    // Checks the check itself: with clk'event replaced by rising_edge(clk), a register meant for
    // both edges would take only the rising one, and the replay has to notice.
    replay.tamper("clk'event", "rising_edge(clk)");
    EXPECT_TRUE(replay.catchesFault());
}

// The cases below list these fields by position, so their order matters. {8, 70, 3, true, true}
// stands for eight words of 70 bits, read through three registers, with a write port and initial
// content.
struct MemoryCase {
    size_t numWords;
    size_t width;
    size_t readLatency;
    bool writable;
    bool hasContent;
};

NodePort addMemory(GraphBuilder& g, Clock* clock, const MemoryCase& shape) {
    const size_t size = shape.numWords * shape.width;
    const std::string content = shape.hasContent ? pattern(0, size) : std::string(size, 'X');
    // Each memory gets an entity of its own under the root group, all with the same name. g.group
    // still points to that entity on return.
    g.group = g.circuit.getRootNodeGroup()->addChildNodeGroup(NodeGroup::ENTITY);
    g.group->setName("storage");
    Node_Memory* memory = g.memory(test::stateFromText(content));
    memory->setType(Node_Memory::MemType::DONT_CARE, shape.readLatency);

    // Bits for the highest address: 8 words need bit_width(7) = 3. Five words need 3 as well, so
    // addresses 5 to 7 lie past the end, and a single word needs none. With numWords at 0 the
    // subtraction would wrap around.
    const size_t addressWidth = std::bit_width(shape.numWords - 1);
    NodePort data = g.readPort(memory, clock, g.input(addressWidth), shape.width);
    if (shape.writable) {
        const NodePort write = g.inputBit();
        g.writePort(memory, clock, g.input(addressWidth), g.input(shape.width), write, write);
    }
    // One register for each cycle of the latency declared with setType, and none for 0. From two
    // registers up, each has an enable input of its own.
    for (size_t i = 0; i < shape.readLatency; ++i)
        data = g.reg(clock, data, shape.hasContent ? g.constant(1, shape.width) : NodePort{},
                     shape.readLatency > 1 ? g.inputBit() : NodePort{});
    return data;
}

TEST(ReplayedCircuits, Memories) {
    const MemoryCase cases[] = {
        {4, 3, 0, true, false}, {4, 1, 1, true, true},  {8, 70, 3, true, true},
        {1, 4, 0, true, false}, {1, 4, 1, true, true},  {5, 4, 0, true, false},
        {3, 2, 2, true, true},  {4, 4, 0, false, true}, {6, 4, 1, false, true},
    };
    for (const ResetType type : {ResetType::SYNCHRONOUS, ResetType::ASYNCHRONOUS, ResetType::NONE}) {
        GraphBuilder g;
        Clock* clock = g.clock(type);
        clock->getRegAttribs().initializeRegs = type != ResetType::ASYNCHRONOUS;
        if (type == ResetType::ASYNCHRONOUS) {
            clock->getRegAttribs().resetActive = Active::LOW;
            clock->setTriggerEvent(Clock::TriggerEvent::FALLING);
        }
        for (const MemoryCase& shape : cases)
            g.output(addMemory(g, clock, shape));
        expectSoundAfterPostprocessing(g.circuit);
    }
}

TEST(ReplayedCircuits, AMemoryThatFeedsItself) {
    GraphBuilder g;
    Clock* clock = g.clock(ResetType::NONE);
    Node_Memory* memory = g.memory(test::stateFromText("00111001"));
    // There are four words of two bits, so a word read here is itself a full address for the next
    // read, as well as the data to be written. The four words hold four different values.
    const NodePort pointer = g.readPort(memory, clock, g.input(2), 2);
    g.output(g.readPort(memory, clock, pointer, 2));
    const NodePort write = g.inputBit();
    g.writePort(memory, clock, g.input(2), pointer, write, write);
    expectSoundAfterPostprocessing(g.circuit);
}

TEST(ReplayedCircuits, AMemoryWhoseSecondPortWouldWriteDuringReset) {
    GraphBuilder g;
    Clock* clock = g.clock();
    Node_Memory* memory = g.memory(test::stateFromText("00111001"));
    g.output(g.readPort(memory, clock, g.input(2), 2));
    const NodePort write = g.inputBit();
    g.writePort(memory, clock, g.input(2), g.input(2), write, write);
    g.writePort(memory, clock, g.input(2), g.input(2));
    g.circuit.postprocess(DefaultPostprocessing());

    const auto readContent = [&]() -> SimProcess {
        for (const uint64_t address : {0, 1, 2, 3}) {
            // inputs[0] is the read address, because it was the first input created. The read port
            // has no register behind it, so the output follows without a clock edge. The stimulus
            // never sets the inputs of the write ports, yet every word must still read as defined.
            sim::SigHandle({g.inputs[0], 0}) = address;
            EXPECT_TRUE(sim::SigHandle(g.outputs[0]->getDriver(0)).allDefined()) << address;
            co_await sim::WaitFor({1, 1'000'000'000});
        }
    };
    EXPECT_TRUE(GhdlReplay(g.circuit, {.stimulus = readContent, .destination = ONE_FILE}).passes());
}

TEST(ReplayedCircuits, HostileNames) {
    GraphBuilder g;
    Clock* clock = g.clock();
    clock->setName("rising_edge");
    clock->setResetName("End");
    NodeGroup* const top = g.group;
    // Each name goes to a pin, a constant, two signals, two outputs and two nested groups, so it
    // competes with itself too. Some break the identifier rules, some are reserved words, and
    // v_a_b looks like a prefixed name of the export's own.
    for (const std::string name : {"signal", "a b", "A_B", "_", "9", "\xc3\xa4\n--", "unsigned", "work", "ns", "clk",
                                   "line", "v_a_b", "s_a_b0", "default_comb", "top", "bool2stdlogic", "../x"}) {
        const NodePort in = g.input(2, name);
        const auto enter = [&](NodeGroup::GroupType type) {
            g.group = g.group->addChildNodeGroup(type);
            g.group->setName(name);
            // A vertical tab ends a VHDL comment, so WAIT; would become a statement if it came
            // through unchanged.
            g.group->setComment(name + "\vWAIT;");
        };
        enter(NodeGroup::AREA);
        const NodePort constant = g.constant("10");
        constant.node->setName(name);
        const NodePort sum = g.signal(g.arithmetic(Node_Arithmetic::ADD, in, constant), name);
        sum.node->setComment(name + "\fWAIT;");
        g.output(g.compare(Node_Compare::LT, sum, in), name);
        enter(NodeGroup::ENTITY);
        g.output(g.signal(g.reg(clock, sum, constant), name), name);
        // Each call of enter moves g.group down one level; without this step the next name would
        // nest inside the entity.
        g.group = top;
    }
    expectSoundAfterPostprocessing(g.circuit);
}

class RandomCircuits : public testing::TestWithParam<uint64_t> {};

TEST_P(RandomCircuits, ReplayAsSimulated) {
    const uint64_t seed = GetParam();
    // Under an undefined selector a CASE statement gives X, also in the bits on which all choices agree. So wide
    // multiplexers go with defined inputs only, and without state that could keep the undefined ones of the reset.
    const bool undefinedValues = seed % 2 == 0;
    // Four seeds in a row make one full set: 0 has undefined values and is optimised, 1 is only
    // optimised, 2 only has undefined values, and 3 has neither. Memories are enabled for
    // multiples of four alone.
    const bool optimized = seed % 4 < 2;
    test::RandomCircuit g(seed, {.shifts = false,
                                 .division = false,
                                 .wideMultiplexers = !undefinedValues,
                                 .registers = undefinedValues,
                                 .computedResetValues = optimized,
                                 .memories = undefinedValues && optimized,
                                 .undefinedValues = undefinedValues,
                                 .unconnectedInputs = undefinedValues,
                                 .groups = true});
    if (optimized) {
        // Memory lowering takes a write port with one enable, as the front end builds it.
        for (const auto& node : g.circuit.getNodes())
            if (auto* port = nodeCast<Node_MemPort>(node.get()); port && port->isWritePort())
                port->connectEnable(port->getDriver(Node_MemPort::Inputs::wrEnable));
        g.circuit.postprocess(DefaultPostprocessing());
    }
    EXPECT_TRUE(
        GhdlReplay(g.circuit, {.nextInputs = [&] { return g.nextStimulus(); }, .destination = ONE_FILE}).passes());
}

// The upper end is excluded: seeds 0 to 11 give each of the four combinations three times.
INSTANTIATE_TEST_SUITE_P(Seeds, RandomCircuits, testing::Range<uint64_t>(0, 12));

} // namespace
} // namespace tsvl::vhdl
