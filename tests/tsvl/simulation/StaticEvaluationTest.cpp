/*
 * Checks the value that a port has right after power-on, worked out from the nodes it depends on.
 * A table pairs small graph builders with the expected bits. A subgraph that makes a simulation
 * throw sits where the evaluation must not look, so that a case fails if it is touched. A second
 * test covers registers whose reset value cannot be found.
 */
#include "tsvl/simulation/StaticEvaluation.h"

#include "support/Errors.h"
#include "tsvl/hlim/support/GraphBuilder.h"
#include "tsvl/hlim/supportNodes/Node_ExportOverride.h"
#include "tsvl/hlim/supportNodes/Node_Memory.h"
#include "tsvl/state/support/StateText.h"

namespace tsvl::test {
namespace {

using namespace hlim;

constexpr ConnectionType TWO_BITS{ConnectionType::BITVEC, 2};

NodePort inverted(GraphBuilder& g, NodePort value) {
    return g.logic(Node_Logic::NOT, value);
}

/// Fails any simulation that includes it.
NodePort unsimulatable(GraphBuilder& g) {
    // The addition is refused because its operands exceed 64 bits. The slice cuts the result down
    // to the two bits that the cases work with.
    return g.slice(g.arithmetic(Node_Arithmetic::ADD, g.input(65), g.input(65)), 0, 2);
}

// The override input cannot be simulated, so a result shows that the evaluation followed the other
// input alone.
NodePort overridden(GraphBuilder& g, NodePort simulated) {
    auto* node = g.create<Node_ExportOverride>();
    node->connectInput(simulated);
    node->connectOverride(unsimulatable(g));
    return {node, 0};
}

TEST(StaticEvaluation, GivesTheValueAfterPowerOnFromTheConeAlone) {
    using G = GraphBuilder;
    const std::tuple<const char*, const char*, NodePort (*)(G&)> cases[] = {
        {"logic", "0X", [](G& g) { return inverted(g, g.constant("1X")); }},
        {"pin", "1X", [](G& g) { return g.logic(Node_Logic::OR, g.input(2), g.constant("10")); }},
        {"undriven signal", "XX", [](G& g) { return g.signal(g.undriven(TWO_BITS)); }},
        {"loop of signals", "XX",
         [](G& g) {
             const NodePort wire = g.undriven(TWO_BITS);
             G::drive(wire, g.signal(wire));
             return inverted(g, wire);
         }},
        {"export override", "10", [](G& g) { return overridden(g, g.constant("10")); }},
        {"through an override", "01", [](G& g) { return inverted(g, overridden(g, g.signal(g.constant("10")))); }},
        {"register", "10", [](G& g) { return inverted(g, g.reg(g.clock(), unsimulatable(g), g.constant("01"))); }},
        {"no reset value", "XX", [](G& g) { return g.reg(g.clock(), g.constant("11")); }},
        {"reset values of reset values", "01",
         [](G& g) {
             // Too long to be evaluated by recursion, or without sharing the known reset values.
             Clock* clock = g.clock();
             // Each stage uses the previous value twice, so without sharing the work would double
             // 12,000 times over. 01 AND 01 stays 01, whatever the length.
             NodePort value = g.constant("01");
             for (size_t i = 0; i < 12'000; ++i)
                 value = g.logic(Node_Logic::AND, g.reg(clock, {}, value), g.reg(clock, {}, g.signal(value)));
             return value;
         }},
        {"memory", "01",
         [](G& g) { return g.readPort(g.memory(stateFromText("0110")), g.clock(), g.constant("1"), 2); }},
        {"memory with an initialization network", "10",
         [](G& g) {
             // Word 0 is the low half of the text, 10. The network would fill it with its address
             // twice, 00, so the expected 10 shows that the power-on state counts.
             Node_Memory* memory = g.memory(stateFromText("0110"));
             memory->setInitializationNetworkDataWidth(2);
             const NodePort address{memory, Node_Memory::Outputs::INITIALIZATION_ADDR};
             memory->connectInput(Node_Memory::Inputs::INITIALIZATION_DATA, g.concat({address, address}));
             return g.readPort(memory, g.clock(), g.constant("0"), 2);
         }},
        {"memory too large to allocate", "XX",
         [](G& g) {
             Node_Memory* memory = g.memory({});
             // 2^50 bits in words of two need an address of 49 bits. The undefined result has to
             // come without storage for the contents.
             memory->setUndefinedPowerOnState(size_t{1} << 50);
             return g.readPort(memory, g.clock(), g.constant(7, 49), 2);
         }},
    };
    for (const auto& [name, expected, build] : cases) {
        GraphBuilder g;
        // Puts a failing part into the circuit beside the evaluated one, so that evaluating more
        // than the cone throws.
        g.output(unsimulatable(g));
        EXPECT_EQ(stateToText(evaluateStatically(g.circuit, build(g))), expected) << name;
    }
}

TEST(StaticEvaluation, RejectsAResetValueThatIsNotKnownAtPowerOn) {
    for (const bool dependsOnItself : {false, true}) {
        GraphBuilder g;
        const NodePort source = g.undriven(TWO_BITS);
        const NodePort reg = g.reg(g.clock(), {}, inverted(g, source));
        // Closes the loop from the register to its own reset value, or makes that value depend on
        // a pin, which is undefined at power-on. Neither gives a known value, and both must end in
        // the same error instead of an endless search.
        GraphBuilder::drive(source, dependsOnItself ? reg : g.input(2));
        EXPECT_ERROR(utils::InternalError, "Can not determine reset value of register!",
                     evaluateStatically(g.circuit, reg));
    }
}

} // namespace
} // namespace tsvl::test
