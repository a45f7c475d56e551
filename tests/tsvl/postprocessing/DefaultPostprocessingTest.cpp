/*
 * Tests the steps that prepare a circuit for export: resolving default values, fusing attribute
 * nodes, mapping groups to technology patterns and placing named signals. Each test draws a small
 * graph, runs one step or the whole postprocessing, and then checks who drives whom. Nodes are
 * created in the builder's current group, so the tests switch `g.group` to place them. Loops are
 * drawn from undriven signals that get their driver once the rest of the loop exists.
 */
#include "tsvl/postprocessing/DefaultPostprocessing.h"

#include "support/Errors.h"
#include "tsvl/hlim/coreNodes/Node_Pin.h"
#include "tsvl/hlim/support/GraphBuilder.h"
#include "tsvl/hlim/supportNodes/Node_Attributes.h"
#include "tsvl/hlim/supportNodes/Node_Default.h"
#include "tsvl/hlim/supportNodes/Node_MemPort.h"
#include "tsvl/hlim/supportNodes/Node_Memory.h"
#include "tsvl/postprocessing/AttributeFusion.h"
#include "tsvl/postprocessing/DefaultValueResolution.h"
#include "tsvl/postprocessing/TechnologyMapping.h"

#include <algorithm>

namespace tsvl::hlim {
namespace {

using test::GraphBuilder;

constexpr ConnectionType BIT{ConnectionType::BOOL, 1};

NodeGroup* addGroup(NodeGroup* parent, std::string name, NodeGroup::GroupType type = NodeGroup::ENTITY) {
    NodeGroup* group = parent->addChildNodeGroup(type);
    group->setName(std::move(name));
    return group;
}

NodePort withDefault(GraphBuilder& g, NodePort signal, NodePort defaultValue) {
    auto* node = g.create<Node_Default>();
    node->connectInput(signal);
    node->connectDefault(defaultValue);
    return {node, 0};
}

TEST(DefaultValueResolution, TakesTheDefaultOnlyToBreakACombinationalLoop) {
    GraphBuilder g;
    const NodePort condition = g.inputBit(), fallback = g.inputBit();
    // A conditional assignment that keeps `old` when the condition is 0. `old` is input 1 of the
    // multiplexer, after the selector, which is the driver checked below.
    const auto assigned = [&](NodePort old) { return g.mux(condition, {old, condition}); };
    const NodePort looped = g.undriven(BIT), registered = g.undriven(BIT), twice = g.undriven(BIT);

    // Reads `looped` and drives it, so the default is the one way out of the loop.
    const NodePort loopReader = assigned(withDefault(g, looped, fallback));
    g.drive(looped, loopReader);
    // Reads the same signal but does not feed it, so it gets the signal itself.
    const NodePort downstreamReader = assigned(withDefault(g, looped, fallback));
    const NodePort registerReader = assigned(withDefault(g, registered, fallback));
    // The register cuts the path, so this is no combinational loop and the default is not needed.
    g.drive(registered, g.reg(g.clock(), registerReader));
    const NodePort firstReader = assigned(withDefault(g, twice, fallback));
    // Two defaults on one loop: after the first has given way to `fallback`, the second no longer
    // lies on a loop and takes its signal.
    const NodePort secondReader = assigned(withDefault(g, firstReader, fallback));
    g.drive(twice, secondReader);
    const NodePort outside = withDefault(g, condition, fallback);
    const NodePort outsideReader = assigned(outside);

    Subnet subnet = Subnet::all(g.circuit);
    // The default left out of the subnet must stay in place, together with its reader.
    defaultValueResolution(g.circuit, subnet.remove(outside.node));
    EXPECT_EQ(loopReader.node->getDriver(1), fallback);
    EXPECT_EQ(downstreamReader.node->getDriver(1), looped);
    EXPECT_EQ(registerReader.node->getDriver(1), registered);
    EXPECT_EQ(firstReader.node->getDriver(1), fallback);
    EXPECT_EQ(secondReader.node->getDriver(1), firstReader) << "the first default has opened the loop";
    EXPECT_EQ(outsideReader.node->getDriver(1), outside);
}

// Puts `distance` unnamed signals between the driver and the attributes.
Node_Attributes* attachAttributes(GraphBuilder& g, NodePort driver, size_t distance) {
    while (distance-- > 0)
        driver = g.signal(driver);
    auto* node = g.create<Node_Attributes>();
    node->connectInput(driver);
    return node;
}

TEST(AttributeFusion, MergesIntoTheNearestNodeAndLetsTheFarthestWin) {
    GraphBuilder g;
    const NodePort source = g.inputBit();
    // Sets the attributes apart from the source, whose group the merged node must end up in.
    g.group = addGroup(g.group, "elsewhere");
    // The values 1 and 2 sit three signals away and 3 sits two away. The result is 2: the farther
    // nodes override the nearer one, and of two at the same distance the later one wins.
    attachAttributes(g, source, 3)->getAttribs().maxFanout = 1;
    attachAttributes(g, source, 3)->getAttribs().maxFanout = 2;
    attachAttributes(g, source, 2)->getAttribs().maxFanout = 3;
    Node_Attributes* nearest = attachAttributes(g, source, 1);
    // No other node sets this, so it must survive the merge.
    nearest->getAttribs().allowMerging = false;
    const NodePort open = g.undriven(BIT);
    const Node_Attributes* undriven = attachAttributes(g, open, 0);

    attributeFusion(g.circuit);
    // The four nodes behind `source` become one; the one behind the undriven signal remains by
    // itself.
    EXPECT_EQ(std::ranges::count(g.circuit.getNodes(), NodeKind::ATTRIBUTES, &BaseNode::getKind), 2);
    EXPECT_EQ(nearest->getDriver(0), source);
    EXPECT_EQ(nearest->getGroup(), source.node->getGroup());
    EXPECT_EQ(nearest->getAttribs().maxFanout, 2u);
    EXPECT_EQ(nearest->getAttribs().allowMerging, false);
    EXPECT_EQ(undriven->getDriver(0), open);

    // A signal that drives itself has no source, and following its drivers upwards would not end.
    g.drive(open, open);
    EXPECT_ERROR(utils::InternalError, "Possible loop detected!", attributeFusion(g.circuit));
}

/// Logs each group it is offered, takes those of one name, and leaves a helper group beside them.
class LoggingPattern : public TechnologyMappingPattern {
public:
    LoggingPattern(size_t priority, std::string takes, std::string& log)
        : TechnologyMappingPattern(priority), m_takes(std::move(takes)), m_log(log) {}

    bool attemptApply(Circuit&, NodeGroup* group) const override {
        // Logged before the name is compared, so refusals show up too. The log is held by
        // reference, must outlive the pattern and can be written from this const method.
        m_log += m_takes + '?' + group->getName() + ' ';
        if (group->getName() != m_takes)
            return false;
        // Adds a sibling while the mapping is still going through the groups of that parent.
        addGroup(group->getParent(), "helper");
        return true;
    }

private:
    std::string m_takes;
    std::string& m_log;
};

TEST(TechnologyMapping, OffersGroupsByPriorityUntilOneIsTaken) {
    Circuit circuit;
    NodeGroup* root = circuit.getRootNodeGroup();
    root->setName("top");
    // `hidden` must not appear in the log, as its parent is taken.
    addGroup(addGroup(root, "b"), "hidden");
    addGroup(addGroup(root, "outer"), "inner");

    std::string log;
    TechnologyMapping mapping;
    mapping.addPattern(std::make_unique<LoggingPattern>(2, "b", log));
    mapping.addPattern(std::make_unique<LoggingPattern>(2, "c", log));
    // Added last but asked first, because the smaller number goes first. Patterns of equal
    // priority are asked in the order in which they were added.
    mapping.addPattern(std::make_unique<LoggingPattern>(1, "a", log));
    mapping.apply(circuit, root);
    // Pattern b takes group `b`, so c is not asked. The walk visits `inner` right after its parent
    // `outer`, and then reaches the `helper` that was added on the way.
    EXPECT_EQ(log,
              "a?top b?top c?top a?b b?b a?outer b?outer c?outer a?inner b?inner c?inner a?helper b?helper c?helper ");
}

TEST(DefaultPostprocessing, GivesMemoriesToTheGenericPatternUnlessAnotherTakesThem) {
    for (const bool withVendor : {false, true}) {
        GraphBuilder g;
        g.group = addGroup(g.group, "memory");
        Clock* clock = g.clock();
        Node_Memory* memory = g.memory(sim::BitVectorState(16));
        g.output(g.readPort(memory, clock, g.input(2), 4));
        g.writePort(memory, clock, g.input(2), g.input(4), g.inputBit());

        std::string log;
        TechnologyMapping vendor;
        vendor.addPattern(
            std::make_unique<LoggingPattern>(TechnologyMappingPattern::DEFAULT_PRIORITY, "physical_memory", log));
        g.circuit.postprocess(DefaultPostprocessing(withVendor ? &vendor : nullptr));
        // Holds in both rounds, so the memory gets its own group whichever pattern handles it.
        EXPECT_EQ(memory->getGroup()->getName(), "physical_memory");
        // LoggingPattern sets no properties, so `primitive` tells whether the generic pattern had
        // its turn.
        EXPECT_EQ(g.group->getProperties()["primitive"].isDefined(), !withVendor);
    }
}

TEST(ExportPreparation, PutsOneNamedSignalOnEachDataEdge) {
    GraphBuilder g;
    const NodePort a = g.inputBit("a"), b = g.inputBit("b");
    const NodePort first = g.logic(Node_Logic::AND, a, b), second = g.logic(Node_Logic::NOT, a);
    const NodePort open = g.undriven(BIT);
    const Node_Pin* named = g.output(first);
    // A name of 201 characters is too long to be taken over, and the signal falls back to
    // `unnamed`.
    const Node_Pin* tooLong = g.output(g.inputBit(std::string(201, 'x')));
    // Inside this kind of group the pin must stay connected to the gate directly, with no signal
    // between them.
    g.group = addGroup(g.group, "unit", NodeGroup::SFU);
    const NodePort special = g.logic(Node_Logic::NOT, second);
    const Node_Pin* direct = g.output(special);

    DefaultPostprocessing::exportPreparation(g.circuit);
    // Both gates read `a` through one shared signal instead of one signal each.
    ASSERT_EQ(a.node->getDirectlyDriven(0).size(), 1u);
    EXPECT_EQ(first.node->getDriver(0), second.node->getDriver(0));
    EXPECT_EQ(named->getDriver(0).node->getName(), "a_and_b");
    EXPECT_TRUE(named->getDriver(0).node->isNameInferred());
    EXPECT_EQ(tooLong->getDriver(0).node->getName(), "unnamed");
    EXPECT_EQ(open.node->getName(), "undefined");
    EXPECT_EQ(direct->getDriver(0), special);
}

TEST(ExportPreparation, SeparatesReadersOutsideAGroupFromThoseBelowButLeavesDependencies) {
    GraphBuilder g;
    NodeGroup* root = g.group;
    NodeGroup* home = g.group = addGroup(root, "home");
    const NodePort value = g.signal(g.input(1), "value");
    Node_Memory* memory = g.memory(sim::BitVectorState(2));
    g.group = addGroup(home, "below");
    const Node_Pin* below = g.output(value);
    // Connects a port to a memory of another group, which makes dependency edges cross group
    // boundaries without carrying data.
    g.readPort(memory, g.clock(), value, 1);
    g.group = root;
    const Node_Pin* outside = g.output(value);
    g.readPort(memory, g.clock(), value, 1);

    DefaultPostprocessing::exportPreparation(g.circuit);
    EXPECT_EQ(below->getDriver(0), value);
    // The reader outside gets a signal of its own, which belongs to the group of the value and not
    // to that of the reader. The reader below keeps using `value`.
    const BaseNode* boundary = outside->getDriver(0).node;
    EXPECT_EQ(boundary->getDriver(0), value);
    EXPECT_EQ(boundary->getGroup(), home);
    // Dependency outputs carry no data, so no signal may have been put on them.
    for (const auto& node : g.circuit.getNodes())
        EXPECT_FALSE(node->is<Node_Signal>() && outputIsDependency({node.get(), 0}));
}

} // namespace
} // namespace tsvl::hlim
