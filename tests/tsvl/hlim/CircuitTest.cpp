/*
 * Checks copying of circuits, the insertion of signals and attribute nodes, and the selection of
 * nodes by subnets. The copy tests compare a copied circuit with its source, first by simulating
 * both with the same inputs and then by looking at ids, drivers, groups and clocks. The subnet
 * tests build small named graphs and compare the names a selection yields, so the order of the
 * nodes is checked along with their presence.
 */
#include "tsvl/hlim/CountedNodeHandle.h"
#include "tsvl/hlim/Subnet.h"
#include "tsvl/hlim/support/HookEvaluator.h"
#include "tsvl/hlim/support/RandomCircuit.h"
#include "tsvl/hlim/support/SmallGraph.h"
#include "tsvl/hlim/supportNodes/Node_Attributes.h"
#include "tsvl/hlim/supportNodes/Node_ExportOverride.h"
#include "tsvl/hlim/supportNodes/Node_SignalTap.h"
#include "tsvl/state/support/StateText.h"

#include <gtest/gtest.h>

namespace tsvl::hlim {
namespace {

using test::namesOf;
using test::SmallGraph;
using Copies = SerialMap<BaseNode, BaseNode*>;

TEST(Circuit, ACopiedSubnetBehavesLikeItsSource) {
    for (uint64_t seed = 0; seed < 10; ++seed) {
        test::RandomCircuit source(seed);
        std::set<NodePort> pins;
        // Input pins are listed as ends of the copy too. One that no output depends on would
        // otherwise have no entry in `copies`, and the `at` below would throw.
        for (const auto* list : {&source.inputs, &source.outputs})
            for (BaseNode* pin : *list)
                pins.insert({pin, 0});
        Circuit target;
        Copies copies;
        target.copySubnet({}, pins, copies, true);

        test::HookEvaluator original(source.circuit), copy(target);
        for (size_t cycle = 0; cycle < 10; ++cycle) {
            const auto stimulus = source.nextStimulus();
            for (size_t i = 0; i < stimulus.size(); ++i) {
                original.setInput(source.inputs[i], stimulus[i]);
                copy.setInput(copies.at(source.inputs[i]), stimulus[i]);
            }
            original.cycle();
            copy.cycle();
            // Comparing text also compares undefined bits, and checking after every cycle covers
            // the state in registers, not just the final outputs.
            for (Node_Pin* pin : source.outputs)
                ASSERT_EQ(test::stateToText(copy.getValue(nodeCast<Node_Pin>(copies.at(pin)))),
                          test::stateToText(original.getValue(pin)))
                    << "seed " << seed;
        }
    }
}

TEST(Circuit, CopiesStopAtTheCutAndAreNumberedLikeTheirSources) {
    SmallGraph g;
    auto *x = g.input("x"), *beyond = g.input("beyond");
    auto* y = g.gate("y", x, beyond);
    auto* z = g.gate("z", y, x);
    // The map starts with an old entry. Only x, y and z may be in it afterwards, which is why the
    // expected size is 3 and not 4.
    Copies copies{{beyond, beyond}};
    // The first set names the inputs at which the copy is cut, the second the outputs it starts
    // from. From z it reaches y through input 0, and x through input 0 of y.
    g.circuit.copySubnet({{y, 1}, {z, 1}}, {{z, 0}}, copies, false);

    ASSERT_EQ(copies.size(), 3u);
    // Ids follow the order of the sources, 7 to 9 for x, y and z, and the next new node carries on
    // with 10.
    EXPECT_EQ(copies[x]->getId(), 7u);
    EXPECT_EQ(copies[y]->getId(), 8u);
    EXPECT_EQ(copies[z]->getId(), 9u);
    EXPECT_EQ(g.signal("next")->getId(), 10u);

    EXPECT_EQ(copies[y]->getDriver(0).node, copies[x]);
    EXPECT_EQ(copies[y]->getDriver(1).node, nullptr);
    EXPECT_EQ(copies[z]->getDriver(1).node, nullptr) << "a cut input stays open even if its driver was copied";
    EXPECT_EQ(copies[z]->getName(), "z");
    EXPECT_TRUE(copies[z]->isNameInferred());
    EXPECT_EQ(copies[z]->getGroup(), nullptr);
}

TEST(Circuit, CopiesEachClockOnceOrSharesIt) {
    SmallGraph g;
    Clock* derived = g.circuit.createDerivedClock(g.clock);
    auto* first = g.reg("first", nullptr, derived);
    auto* second = g.reg("second", first, derived);
    // The two registers drive each other, so the copy must end on a cycle and still connect both.
    g.connect(second, first);

    for (const bool copyClocks : {false, true}) {
        Circuit target;
        Copies copies;
        target.copySubnet({}, {{second, 0}}, copies, copyClocks);
        // The derived clock needs its parent, so copying brings two clocks, the parent first.
        // Without copying, the target owns none and its registers use the clock of the source
        // circuit.
        ASSERT_EQ(target.getClocks().size(), copyClocks ? 2u : 0u);
        const Clock* expected = copyClocks ? target.getClocks()[1].get() : derived;
        EXPECT_EQ(copies[first]->getClocks()[0], expected);
        EXPECT_EQ(copies[second]->getClocks()[0], expected);
        EXPECT_EQ(expected->getParentClock(), copyClocks ? target.getClocks()[0].get() : g.clock);
    }
    // Both targets are gone here. The copied registers that shared the clock must have left its
    // list, so only the two originals remain.
    EXPECT_EQ(derived->getClockedNodes().size(), 2u);
}

TEST(Circuit, AppendsSignalsAndFindsAttributesBehindThem) {
    SmallGraph g;
    g.group = g.group->addChildNodeGroup(NodeGroup::AREA);
    auto* source = g.input("source");
    auto* reader = g.gate("reader", source);
    // This attribute node belongs to the output of the gate. A search from `source` must not pass
    // through the gate and return it.
    g.circuit.findOrCreateAttribNode({reader, 0});

    CountedNodePort port = NodePort{source, 0};
    auto* signal = g.circuit.appendSignal(port);
    // The port is moved on to the new signal, which leaves `source` without a reference. Readers
    // that were connected before keep their driver.
    EXPECT_EQ(port, (NodePort{signal, 0}));
    EXPECT_FALSE(source->isReferenced());
    EXPECT_EQ(signal->getGroup(), g.group);
    EXPECT_EQ(reader->getDriver(0).node, source);

    auto* attributes = g.circuit.findOrCreateAttribNode(port);
    EXPECT_EQ(attributes->getGroup(), g.group);
    EXPECT_EQ(g.circuit.findOrCreateAttribNode({source, 0}), attributes);

    auto* ring = g.signal("ring");
    // Two signals drive each other. The search for an existing attribute node has to end on this
    // ring and then create one.
    g.connect(g.signal("", ring), ring);
    EXPECT_EQ(g.circuit.findOrCreateAttribNode({ring, 0})->getDriver(0).node, ring);
}

TEST(Subnet, PicksTheRootsAndOverrideSideOfItsPurpose) {
    SmallGraph g;
    auto *simulated = g.gate("simulated"), *exported = g.gate("exported");
    // Input 0 of the override is the side used in simulation, input 1 the one used for export.
    g.output("pin", g.add<Node_ExportOverride>("override", {simulated, exported}));
    // The handle alone keeps this gate among the used nodes, while "unused" has neither handle nor
    // reader and appears in no selection.
    const CountedNodeHandle<BaseNode> held(g.gate("held"));
    g.gate("unused");
    const auto addTap = [&](const std::string& name, Node_SignalTap::Level level, Node_SignalTap::Trigger trigger) {
        auto* tap = g.add<Node_SignalTap>(name, {});
        tap->setLevel(level);
        tap->setTrigger(trigger);
    };
    addTap("assert", Node_SignalTap::LVL_ASSERT, Node_SignalTap::TRIG_FIRST_INPUT_LOW);
    addTap("always", Node_SignalTap::LVL_WARN, Node_SignalTap::TRIG_ALWAYS);
    addTap("debug", Node_SignalTap::LVL_DEBUG, Node_SignalTap::TRIG_FIRST_INPUT_HIGH);

    EXPECT_EQ(namesOf(Subnet::allUsedNodes(g.circuit)), "simulated exported override pin held assert always debug");
    EXPECT_EQ(namesOf(Subnet::allForSimulation(g.circuit)), "simulated override pin held assert always debug");
    // With false, nodes that are merely held by a handle no longer count as roots.
    EXPECT_EQ(namesOf(Subnet::allForSimulation(g.circuit, {}, false)), "simulated override pin assert always debug");
    // Outputs given explicitly replace the usual roots, so pins and taps drop out.
    EXPECT_EQ(namesOf(Subnet::allForSimulation(g.circuit, {{exported, 0}})), "exported");
    EXPECT_EQ(namesOf(ConstSubnet::allForExport(g.circuit)), "exported override pin");
    // The option adds the tap of assert level only; the warning and debug taps stay out.
    EXPECT_EQ(namesOf(ConstSubnet::allForExport(g.circuit, utils::YamlConfigTree::fromText("include_asserts: true"))),
              "exported override pin assert");
}

TEST(Subnet, WalksStopAtRegistersLimitsAndLoops) {
    SmallGraph g;
    NodeGroup* root = g.group;
    BaseNode* start = g.reg("start");
    BaseNode* a = g.gate("a", start);
    g.group = root->addChildNodeGroup(NodeGroup::AREA);
    BaseNode* b = g.gate("b", a);
    // Closes a combinational loop between a and b, across the border of the two groups.
    g.connect(b, a, 1);
    BaseNode* end = g.reg("end", b);
    g.gate("behind", end);

    EXPECT_EQ(namesOf(Subnet::fromNodeGroup(root, false)), "start a");
    EXPECT_EQ(namesOf(Subnet::fromNodeGroup(root, true)), "start a b end behind");
    EXPECT_EQ(namesOf(Subnet::combinationalFanOut(std::array{NodePort{start, 0}})), "a b");
    EXPECT_EQ(namesOf(Subnet::drivingConeOfInputs(std::array{NodePort{start, 0}}, std::array{NodePort{end, 0}})),
              "a b");
    // a is both a limit and a requested node, and the limit wins. From `end` the walk takes b and
    // stops at a.
    EXPECT_EQ(namesOf(Subnet::drivingConeOfNodes(std::array{a}, std::array{a, end})), "b end");

    Subnet grown;
    // A dilation goes one step: forward from `start` it adds a, but not b. The backward one below
    // adds both drivers of a, which are `start` and b.
    grown.add(start).dilate(true, false);
    EXPECT_EQ(namesOf(grown), "start a");
    grown.remove(start).dilate(false, true);
    EXPECT_EQ(namesOf(grown), "start a b");
}

TEST(Subnet, StaysUsableWhileItHoldsADeletedNode) {
    SmallGraph g;
    BaseNode *a = g.gate("a"), *b = g.gate("b"), *c = g.gate("c");
    Subnet subnet = Subnet::all(g.circuit);
    g.circuit.removeNode(b);
    // The new gate may get the address of the deleted b, so a comparison of pointers alone could
    // wrongly find it in the subnet.
    EXPECT_FALSE(subnet.contains(g.gate("perhaps at the same address")));
    EXPECT_TRUE(subnet.remove(a).contains(c));
}

} // namespace
} // namespace tsvl::hlim
