/*
 * Checks the algorithms that walk over a circuit graph: exploration along paths, topological
 * sorting, searches for pins and registers, signal delays and the allocation of clock pins. Most
 * tests wire a small named graph and compare the names that a walk returns. Sorting is instead
 * tried on many random graphs, with the helper functions stating independently which nodes are
 * ready and which lead into a loop. Loops, open inputs and paths that meet again recur throughout,
 * as a walk could hang or repeat itself there.
 */
#include "support/Errors.h"
#include "tsvl/hlim/ClockPinAllocation.h"
#include "tsvl/hlim/GraphExploration.h"
#include "tsvl/hlim/GraphTools.h"
#include "tsvl/hlim/SignalDelay.h"
#include "tsvl/hlim/TopologicalSort.h"
#include "tsvl/hlim/support/SmallGraph.h"
#include "tsvl/hlim/supportNodes/Node_ExportOverride.h"
#include "tsvl/hlim/supportNodes/Node_External.h"
#include "tsvl/utils/Exceptions.h"

#include <algorithm>
#include <random>

using namespace tsvl;
using namespace tsvl::hlim;
using test::namesOf;
using test::SmallGraph;

namespace {

// An external node with one input and one output. The register search below must not look through
// it.
class Primitive : public Node_External {
public:
    Primitive() {
        resizeInputs(1);
        resizeOutputs(1);
    }
    std::string getTypeName() const override { return "primitive"; }
    std::string getInputName(size_t) const override { return "I"; }
    std::string getOutputName(size_t) const override { return "O"; }
    std::unique_ptr<BaseNode> cloneUnconnected() const override { return std::make_unique<Primitive>(); }
};

template<Direction direction>
std::string walk(const Exploration<direction>& exploration, const BaseNode* turnBackAt = nullptr) {
    std::vector<BaseNode*> visited;
    for (const auto visit : exploration) {
        visited.push_back(visit.node());
        // The node is noted before turning back, so it appears in the result while nothing behind
        // it on that path does.
        if (visit.node() == turnBackAt)
            visit.backtrack();
    }
    return namesOf(visited);
}

/// Whether a path through nodes of `nodes` leads from `start` into a combinational loop.
bool reachesLoop(const BaseNode* start, const Subnet& nodes) {
    std::set<const BaseNode*> front{start};
    // After as many steps as there are nodes, a path that is still alive has visited some node
    // twice and so contains a loop. A chain of three nodes leaves the front empty after the third
    // step.
    for (size_t step = 0; step < nodes.size(); ++step) {
        std::set<const BaseNode*> next;
        for (const BaseNode* node : front)
            for (const NodePort consumer : node->getDirectlyDriven(0))
                if (!node->is<Node_Register>() && nodes.contains(consumer.node))
                    next.insert(consumer.node);
        front = next;
    }
    return !front.empty();
}

bool isReady(const BaseNode* node, const Subnet& unsorted) {
    // Only a driver that is itself still waiting holds a node back. Registers do not, since their
    // output does not depend on their input within a cycle.
    for (size_t i = 0; i < node->getNumInputPorts(); ++i)
        if (const BaseNode* driver = node->getDriver(i).node; unsorted.contains(driver) && !driver->is<Node_Register>())
            return false;
    return true;
}

/// Most of the nodes of a randomly wired graph.
Subnet randomTangle(SmallGraph& g, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<BaseNode*> nodes;
    for (size_t i = 0; i < 14; ++i)
        nodes.push_back(i % 4 == 0 ? g.reg("r") : i % 4 == 1 ? static_cast<BaseNode*>(g.signal("s")) : g.gate("g"));
    Subnet subnet;
    for (BaseNode* node : nodes) {
        // All nodes exist before the wiring starts, so an input may get a later node or even its
        // own as driver, which creates the loops. About one input in six stays open.
        for (size_t i = 0; i < node->getNumInputPorts(); ++i)
            g.connect(random() % 6 ? nodes[random() % nodes.size()] : nullptr, node, i);
        // About one node in eight is left out, so that some drivers lie outside the set to be
        // sorted.
        if (random() % 8)
            subnet.add(node);
    }
    return subnet;
}

} // namespace

TEST(GraphExploration, GoesDepthFirstAlongEveryPath) {
    SmallGraph g;
    auto* in = g.input("in");
    auto* a = g.signal("a", in);
    auto* b = g.signal("b", in);
    auto* out = g.output("out", g.gate("and", a, b));

    // The branch connected last is taken first, and what lies behind the point where the paths
    // meet is visited once for each path.
    EXPECT_EQ(walk(ForwardExploration({in, 0})), "b and out a and out");
    EXPECT_EQ(walk(ForwardExploration({in, 0}), b), "b a and out");
    EXPECT_EQ(walk(BackwardExploration({out, 0})), "and b in a in");
    EXPECT_EQ(walk(BackwardExploration({g.signal("open"), 0})), "");
    EXPECT_EQ(walk(ForwardExploration({})), "");
    for (const auto visit : BackwardExploration({out, 0})) {
        EXPECT_EQ(visit.isBranchingForward(), visit.node() == in);
        EXPECT_EQ(visit.isBranchingBackward(), visit.node()->is<Node_Logic>());
    }

    const ForwardExploration exploration({in, 0});
    // Iterators can only be compared with the end, so comparing two that are both at the start is
    // an error.
    EXPECT_ERROR(utils::InternalError, "rhs.m_isEndIterator", exploration.begin() != exploration.begin());
}

TEST(GraphExploration, SkipsDependenciesAndExportSidesWhenAsked) {
    SmallGraph g;
    auto* address = g.input("address");
    auto* port = g.memoryPort("port", address, "memory");
    auto* out = g.output("out", g.add<Node_ExportOverride>("override", {port, g.input("vendor")}));
    const BaseNode* memory = port->getMemory();

    // Turning back at the memory keeps the walk from going on through it. The node itself is still
    // listed, which shows whether the dependency was followed.
    EXPECT_EQ(walk(ForwardExploration({address, 0}), memory), "port memory override out");
    EXPECT_EQ(walk(ForwardExploration({address, 0}).skipDependencies(), memory), "port override out");
    // The vendor pin feeds only the export side of the override and is missing here, but appears
    // in the walk below.
    EXPECT_EQ(walk(BackwardExploration({out, 0}).skipExportOnly(), memory), "override port memory address");
    EXPECT_EQ(walk(BackwardExploration({out, 0}).skipDependencies(), memory), "override vendor port address");
}

TEST(TopologicalSort, TakesANodeEarlyOnlyToBreakALoop) {
    // One sorter serves all graphs, so anything it kept from an earlier sort would show up in a
    // later one.
    TopologicalSort sorter;
    size_t numBroken = 0;
    for (unsigned seed = 0; seed < 200; ++seed) {
        SCOPED_TRACE(seed);
        SmallGraph g;
        Subnet unsorted = randomTangle(g, seed);
        const Subnet subnet = unsorted;
        // This first sort leaves out whatever is in a loop or behind one. Its two counts are the
        // measure for the sort that breaks loops.
        const size_t numOrderly = sorter.sort(subnet, TopologicalSort::IGNORE_LOOPS).size();
        const size_t numLeft = sorter.getUnsortedNodes().size();
        ASSERT_EQ(numOrderly + numLeft, subnet.size());
        if (numLeft > 0) {
            EXPECT_ERROR(utils::InternalError, "loops, " + std::to_string(numLeft) + " nodes remaining",
                         sorter.sort(subnet, TopologicalSort::LOOPS_ARE_ERRORS));
        }

        for (BaseNode* node : sorter.sort(subnet, TopologicalSort::BREAK_LOOPS)) {
            ASSERT_TRUE(unsorted.contains(node));
            // Once only `numLeft` nodes remain, the orderly ones are used up, and the next node
            // has to be one that is taken early.
            ASSERT_TRUE(unsorted.size() != numLeft || !isReady(node, unsorted));
            if (!isReady(node, unsorted)) {
                ++numBroken;
                ASSERT_LE(unsorted.size(), numLeft);
                ASSERT_TRUE(std::ranges::none_of(unsorted, [&](auto* other) { return isReady(other, unsorted); }));
                // Among the waiting nodes, the one taken early must be the first from which a loop
                // can be reached. A node that merely lies behind a loop would not help to break
                // it.
                ASSERT_EQ(node, *std::ranges::find_if(unsorted, [&](auto* n) { return reachesLoop(n, unsorted); }));
            }
            unsorted.remove(node);
        }
        ASSERT_TRUE(unsorted.empty());
    }
    // Makes sure that the random graphs did contain enough loops for the checks above to mean
    // something.
    EXPECT_GT(numBroken, 100u);
}

TEST(GraphTools, FindPinsThroughSignalsOnly) {
    SmallGraph g;
    auto* in = g.input("in");
    auto* deadEnd = g.signal("deadEnd", g.signal("s", in));
    auto* gate = g.gate("gate", in);
    auto* out = g.output("out", g.signal("t", gate));
    auto* sibling = g.signal("sibling", gate);

    // The search goes back through the signal to the gate and then forward along the other branch,
    // so a sibling finds the pin too.
    EXPECT_EQ(findOutputPin({sibling, 0}), out);
    // The output pin lies behind a gate, which ends the search.
    EXPECT_EQ(findOutputPin({in, 0}), nullptr);
    EXPECT_EQ(findInputPin({deadEnd, 0}), in);
    EXPECT_EQ(findInputPin({in, 0}), in);
    EXPECT_EQ(findInputPin({sibling, 0}), nullptr);
    EXPECT_ERROR(utils::DesignError, "output.node != nullptr", findInputPin({}));
    EXPECT_ERROR(utils::DesignError, "output.node != nullptr", findOutputPin({}));

    auto* loop = g.signal("loop");
    // Two signals that drive each other have no pin at all, and each search has to notice that it
    // is going round.
    g.connect(g.signal("back", loop), loop);
    auto* tap = g.gate("tap", loop);
    EXPECT_EQ(findInputPin({loop, 0}), nullptr);
    EXPECT_EQ(findOutputPin({loop, 0}), nullptr);
    EXPECT_EQ(getNonSignalConsumers({loop, 0}), (std::vector<NodePort>{{tap, 0}}));
}

TEST(GraphTools, FindNearestRegistersAcrossLoopsAndReconvergence) {
    SmallGraph g;
    Clock* other = g.circuit.createDerivedClock(g.clock);
    auto* first = g.reg("first", g.reg("distant", nullptr, other));
    auto* entry = g.gate("entry", first);
    BaseNode* tip = entry;
    // Each gate reads the one before it twice, which makes 2^100 paths. The searches can only
    // finish if they visit a node once.
    for (size_t i = 0; i < 100; ++i)
        tip = g.gate("ladder", tip, tip);
    // Closes a loop around the whole ladder.
    g.connect(tip, entry, 1);
    auto* last = g.reg("last", tip);
    // This register runs on the other clock but sits behind the primitive, so it neither counts as
    // driven nor spoils the single driven clock.
    g.reg("hidden", g.add<Primitive>("primitive", {tip}), other);

    // "distant" is not listed, as the search stops at the first register on its way.
    EXPECT_EQ(namesOf(getRegistersDriving({last, 0})), "first");
    EXPECT_EQ(namesOf(getRegistersDrivenBy({first, 0})), "last");
    EXPECT_EQ(findDrivingClock({last, 0}), g.clock);
    EXPECT_EQ(findDrivenClock({first, 0}), g.clock);

    auto* foreign = g.reg("foreign", tip, other);
    // Registers on two different clocks are now driven, so there is no single answer and the
    // result is null.
    EXPECT_EQ(findDrivenClock({first, 0}), nullptr);
    EXPECT_EQ(findDrivingClock({g.signal("mixed", g.gate("both", last, foreign)), 0}), nullptr);
}

TEST(GraphTools, ClockedRegistersFollowTheSharedReset) {
    SmallGraph g;
    Clock* shared = g.circuit.createDerivedClock(g.clock);
    Clock* separate = g.circuit.createDerivedClock(g.clock);
    separate->setResetName("other_reset");
    g.reg("root");
    g.reg("shared", nullptr, shared);
    g.reg("separate", nullptr, separate);

    EXPECT_EQ(namesOf(getClockedRegisters(g.clock)), "root shared");
    g.clock->getRegAttribs().resetType = RegisterAttributes::ResetType::NONE;
    // The root's register no longer has a reset and drops out. The derived clock keeps its own
    // register attributes, so "shared" stays.
    EXPECT_EQ(namesOf(getClockedRegisters(g.clock)), "shared");
}

TEST(SignalDelay, AccumulatesBetweenRegistersAndForgetsEarlierSubnets) {
    SmallGraph g;
    auto* second = g.gate("second");
    auto* reg = g.reg("reg", second);
    auto* first = g.gate("first", reg, g.input("in"));
    g.connect(g.signal("s", first), second);

    SignalDelay delays;
    delays.compute(Subnet::all(g.circuit));
    const float oneGate = delays.getDelay({first, 0})[0];
    EXPECT_GT(oneGate, 0);
    // The path starts at the register and passes two gates; the signal between them adds nothing.
    EXPECT_FLOAT_EQ(delays.getDelay({second, 0})[0], 2 * oneGate);
    EXPECT_EQ(delays.getDelay({reg, 0})[0], 0);

    delays.compute(Subnet().add(second));
    EXPECT_FALSE(delays.contains({first, 0}));
    // `first` is now outside the subnet and counts as arriving at 0, so only the delay of `second`
    // itself is left.
    EXPECT_FLOAT_EQ(delays.getDelay({second, 0})[0], oneGate);
    EXPECT_TRUE(delays.getDelay({}).empty());

    auto* wide = g.input("wide");
    wide->setWidth(1000);
    // Taken before the wider request on purpose: the zeros handed out for ports without a delay
    // must stay valid when more of them are needed.
    const auto narrowZeros = delays.getDelay({first, 0});
    EXPECT_EQ(std::ranges::count(delays.getDelay({wide, 0}), 0.0f), 1000);
    EXPECT_EQ(narrowZeros[0], 0) << "a view must survive the request for a wider one";
}

TEST(ClockPinAllocation, SharesPinsAmongTheClocksOfTheSubnet) {
    SmallGraph g;
    Clock* ownReset = g.circuit.createDerivedClock(g.clock);
    ownReset->setResetName("other_reset");
    ownReset->setMinResetCycles(5);
    Clock* unused = g.circuit.createClock<RootClock>("unused", ClockRational(1));
    DerivedClock* fast = g.circuit.createDerivedClock(g.clock);
    fast->setFrequencyMultiplier(2);
    g.reg("outside", nullptr, unused);
    // A gate uses no clock, so the subnet needs no pins, although the circuit holds a clocked
    // register outside it.
    EXPECT_TRUE(extractClockPins(g.circuit, Subnet().add(g.gate("gate"))).clockPins.empty());

    const auto pins =
        extractClockPins(g.circuit, Subnet().add(g.reg("a", nullptr, fast)).add(g.reg("b", nullptr, ownReset)));
    ASSERT_EQ(pins.clockPins.size(), 2u);
    EXPECT_EQ(pins.clockPins[0].source, g.clock);
    // The root is listed although no register of the subnet uses it directly, as it is the source
    // of the pin.
    EXPECT_EQ(pins.clockPins[0].clocks, (std::vector{g.clock, ownReset}));
    EXPECT_EQ(pins.clockPins[pins.clockToClockPin.at(fast)].source, fast);
    ASSERT_EQ(pins.resetPins.size(), 2u);
    // The doubled frequency gives `fast` its own clock pin, but it still shares the reset of the
    // root. For `ownReset` it is the other way round.
    EXPECT_EQ(pins.resetPins[0].clocks, (std::vector<Clock*>{g.clock, fast}));
    EXPECT_EQ(pins.resetPins[pins.clockToResetPin.at(ownReset)].minResetCycles, 5u);
    EXPECT_FALSE(pins.clockToClockPin.contains(unused));
}
