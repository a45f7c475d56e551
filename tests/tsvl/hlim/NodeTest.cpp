/*
 * Checks that nodes, node groups, clocks and signal groups keep both ends of their links in
 * agreement, and that edits which would break the graph are refused. One test lets a random editor
 * change a graph and a plain record side by side, and compares the two after each step. The others
 * build small graphs by hand and pin down list order after a removal, walks through signal chains,
 * reference counts, proposed names, instance numbers and settings. The settings test installs its
 * config tree through a static function, so it has to clear the tree again before it ends.
 */
#include "support/Errors.h"
#include "tsvl/hlim/CountedNodeHandle.h"
#include "tsvl/hlim/support/SmallGraph.h"
#include "tsvl/utils/Exceptions.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <map>
#include <random>

namespace tsvl::hlim {
namespace {

using test::namesOf;
using test::SmallGraph;
using testing::ElementsAre;
using testing::UnorderedElementsAreArray;

/// Edits a graph at random, and keeps beside it a plain record of what each node should refer to.
class RandomEditor {
public:
    // Gives both lists a third entry, so a random index picks null, the object from SmallGraph or
    // the new one. The new group is a child of the old one, so nodes also move between parent and
    // child.
    explicit RandomEditor(unsigned seed) : m_random(seed) {
        m_groups.push_back(m_groups[1]->addChildNodeGroup(NodeGroup::AREA));
        m_clocks.push_back(m_graph.circuit.createDerivedClock(m_graph.clock));
    }

    // Makes one random change to the graph and the same change to the records. Below four nodes it
    // always adds one; otherwise it does so one time in eight.
    void edit() {
        if (m_records.size() < 4 || below(8) == 0)
            return addRegister();
        BaseNode* node = anyNode();
        Record& record = m_records[node];
        switch (below(8)) {
        // Removing erases the entry that `record` refers to, so nothing may use the reference
        // after this call.
        case 0: return remove(node);
        case 1: return bypass(node, below(record.drivers.size()));
        // The assignment inside the argument updates the record and passes on the same value.
        // Index 0 is null, which takes the node out of its group.
        case 2: return node->moveToGroup(record.group = m_groups[below(m_groups.size())]);
        case 3: return node->attachClock(record.clock = m_clocks[below(m_clocks.size())], 0);
        // The new count is 1 to 4 and never 0, because other cases call below() with the number of
        // drivers and a modulo by zero is undefined. Growing adds unconnected inputs; shrinking
        // drops the last ones.
        case 4: record.drivers.resize(1 + below(4)); return node->resizeInputs(record.drivers.size());
        default:
            const size_t input = below(record.drivers.size());
            // Four times in five this connects a random node, which may be the node itself, so
            // loops occur too. Otherwise the empty port disconnects the input.
            node->connectInput(input, record.drivers[input] = below(5) ? NodePort{anyNode(), 0} : NodePort{});
        }
    }

    /// Both sides of every relation must agree with the records.
    void check() const {
        // These maps turn the records around: from what a node refers to, to what should be listed
        // on the other side. Unconnected inputs collect under the null key, which is not looked up
        // later.
        std::map<const BaseNode*, std::vector<NodePort>> consumers;
        std::map<const NodeGroup*, std::vector<BaseNode*>> members;
        std::map<const Clock*, std::vector<NodePort>> clocked;
        for (const auto& [node, record] : m_records) {
            for (size_t input = 0; input < record.drivers.size(); ++input) {
                ASSERT_EQ(node->getDriver(input), record.drivers[input]);
                consumers[record.drivers[input].node].push_back({node, input});
            }
            ASSERT_EQ(node->getGroup(), record.group);
            ASSERT_EQ(node->getClocks()[0], record.clock);
            members[record.group].push_back(node);
            clocked[record.clock].push_back({node, 0});
        }

        ASSERT_EQ(m_graph.circuit.getNodes().size(), m_records.size());
        // A node without readers is missing from the map; the lookup then inserts an empty list,
        // which demands that the node drives nothing.
        for (const auto& node : m_graph.circuit.getNodes())
            ASSERT_THAT(node->getDirectlyDriven(0), UnorderedElementsAreArray(consumers[node.get()]));
        // Index 0 is the null entry and has no list to compare. Order is ignored, since a removal
        // may reorder the lists.
        for (const size_t i : {1, 2}) {
            ASSERT_THAT(m_groups[i]->getNodes(), UnorderedElementsAreArray(members[m_groups[i]]));
            ASSERT_THAT(m_clocks[i]->getClockedNodes(), UnorderedElementsAreArray(clocked[m_clocks[i]]));
        }
    }

private:
    struct Record {
        // The round brackets ask for this many unconnected ports, matching the inputs of a new
        // register.
        std::vector<NodePort> drivers = std::vector<NodePort>(Node_Register::NUM_INPUTS);
        NodeGroup* group = nullptr;
        Clock* clock = nullptr;
    };

    // Returns a number from 0 to limit - 1, so limit must be at least 1.
    size_t below(size_t limit) { return m_random() % limit; }
    // Uses the number of records as the number of nodes, which holds as long as both sides add and
    // remove together.
    BaseNode* anyNode() { return m_graph.circuit.getNodes()[below(m_records.size())].get(); }
    void addRegister() { m_records[m_graph.circuit.createNode<Node_Register>()]; }

    void replaceDriver(NodePort from, NodePort to) {
        for (auto& [node, record] : m_records)
            std::ranges::replace(record.drivers, from, to);
    }

    // Readers of the node's output now read whatever drives the given input. If input 1 was driven
    // by r, they read r; if it was unconnected, they become unconnected; if the node drove itself
    // there, the records stay as they are.
    void bypass(BaseNode* node, size_t input) {
        replaceDriver({node, 0}, m_records[node].drivers[input]);
        node->bypassOutputToInput(0, input);
    }

    // Readers of the node become unconnected first, its own record included. The record is erased
    // while the node still exists.
    void remove(BaseNode* node) {
        replaceDriver({node, 0}, {});
        m_records.erase(node);
        m_graph.circuit.removeNode(node);
    }

    std::mt19937 m_random;
    // Must stay above the two lists below: members are initialized in the order of declaration,
    // and both lists read m_graph.
    SmallGraph m_graph;
    std::vector<NodeGroup*> m_groups{nullptr, m_graph.group};
    std::vector<Clock*> m_clocks{nullptr, m_graph.clock};
    SerialMap<BaseNode, Record> m_records;
};

TEST(Node, EdgesGroupsAndClocksStayInStepUnderRandomEdits) {
    for (unsigned seed = 0; seed < 8; ++seed) {
        RandomEditor editor(seed);
        for (size_t step = 0; step < 400; ++step) {
            editor.edit();
            // An ASSERT inside check() only returns from check(), so this wrapper is needed to
            // stop the test at the first bad step. The generator is seeded, so the printed seed
            // and step lead back to the same edit.
            ASSERT_NO_FATAL_FAILURE(editor.check()) << "seed " << seed << ", step " << step;
        }
    }
}

TEST(Node, TheLastEntryTakesThePlaceOfOneThatLeaves) {
    SmallGraph g;
    auto* source = g.input("source");
    BaseNode *a = g.signal("a", source), *b = g.signal("b", source), *c = g.signal("c", source);
    // Connecting the driver that is already there neither adds a second entry nor moves the first.
    a->connectInput(0, {source, 0});
    EXPECT_THAT(source->getDirectlyDriven(0), ElementsAre(NodePort{a, 0}, NodePort{b, 0}, NodePort{c, 0}));

    g.circuit.removeNode(a);
    // The list was a, b, c. The last entry, c, fills the gap left by a, which gives c, b. The
    // group and the circuit follow the same rule.
    EXPECT_THAT(source->getDirectlyDriven(0), ElementsAre(NodePort{c, 0}, NodePort{b, 0}));
    EXPECT_EQ(namesOf(g.group->getNodes()), "source c b");
    EXPECT_EQ(g.circuit.getNodes()[1].get(), c);
    // Four nodes have been created before, so the new one gets id 4 even though only three remain:
    // the id of a removed node is not used again.
    EXPECT_EQ(g.signal("d")->getId(), 4u);
}

// The reader sits behind an extra signal outside the ring. The walk therefore enters the ring from
// the side, and waiting to meet its starting node again would not end it. Length 1 is a signal
// that drives itself.
TEST(Node, SkipsSignalChainsAndEndsOnRingsOfAnyLength) {
    for (const size_t length : {1, 2, 150, 1000}) {
        SmallGraph g;
        BaseNode* first = g.signal("first");
        BaseNode* last = first;
        for (size_t i = 1; i < length; ++i)
            last = g.signal("", last);
        const BaseNode* reader = g.gate("reader", g.signal("tail", last));
        EXPECT_EQ(reader->getNonSignalDriver(0), NodePort{});

        auto* source = g.gate("source");
        g.connect(source, first);
        EXPECT_EQ(reader->getNonSignalDriver(0), (NodePort{source, 0}));

        // Replaces the source as the driver of the first signal and so closes the ring. No real
        // driver is left, and the answer is the empty port.
        g.connect(last, first);
        EXPECT_EQ(reader->getNonSignalDriver(0), NodePort{});
        EXPECT_EQ(first->getNonSignalDriver(0), NodePort{});
    }
}

TEST(Node, RefusesWhatWouldCorruptTheGraph) {
    SmallGraph g;
    auto* gate = g.gate("gate");
    g.signal("reader", gate);
    gate->setOutputConnectionType(0, {ConnectionType::BOOL, 1});

    using utils::InternalError;
    // The width is the same as before; the different interpretation alone makes this a change of
    // type, which is refused while the output has a reader.
    EXPECT_ERROR(InternalError, "can not change", gate->setOutputConnectionType(0, {ConnectionType::BITVEC, 1}));
    EXPECT_ERROR(InternalError, "inputPort < m_inputPorts.size()", gate->getDriver(2));
    EXPECT_ERROR(InternalError, "m_refCounter > 0", gate->releaseReference());
    EXPECT_ERROR(InternalError, "prototype", g.circuit.createNode<Node_Logic>(*gate));
    // Holds a reference until the test ends. It is declared after the graph and so destroyed
    // before it, which releases the gate before the graph goes.
    const CountedNodeHandle<Node_Logic> handle(gate);
    EXPECT_ERROR(InternalError, "isReferenced", g.circuit.removeNode(gate));
    // The refused removal must not have disconnected the reader already.
    EXPECT_EQ(gate->getDirectlyDriven(0).size(), 1u);
}

TEST(Node, CountedReferencesFollowCopiesAndMoves) {
    SmallGraph g;
    BaseNode *a = g.gate("a"), *b = g.gate("b");
    const auto counts = [&] { return std::vector{a->getReferenceCount(), b->getReferenceCount()}; };
    {
        CountedNodePort port = NodePort{a, 0};
        // Assigning the same port again must leave the count at 1; the copy below then brings it
        // to 2.
        port = NodePort{a, 0};
        CountedNodePort copy = port;
        EXPECT_THAT(counts(), ElementsAre(2, 0));
        copy = NodePort{b, 0};
        EXPECT_THAT(counts(), ElementsAre(1, 1));
        // The move drops the reference to a and takes over the one to b, so b stays at 1 although
        // two variables were involved.
        port = std::move(copy);
        EXPECT_THAT(counts(), ElementsAre(0, 1));
    }
    EXPECT_THAT(counts(), ElementsAre(0, 0));
    // The temporary graph dies at the end of the statement while its gate is still referenced.
    // That ends the process, so the statement runs in a child process.
    EXPECT_EXIT(SmallGraph().gate("held")->addReference(), testing::ExitedWithCode(1),
                "Assertion failed: m_refCounter == 0");
}

TEST(Node, ProposesItsDriversNamesJoined) {
    SmallGraph g;
    auto* node = g.gate("", g.input("a"), g.input("b"));
    // The qualified name calls the base version even if the node's own class overrides it.
    const auto propose = [&] { return node->BaseNode::attemptInferOutputName(0); };
    EXPECT_EQ(propose(), "a_b");

    auto* unnamed = g.signal("");
    // A dependency input carries no name and is left out, while an unnamed input of another kind,
    // as below, empties the whole proposal.
    unnamed->setConnectionType({ConnectionType::DEPENDENCY, 0});
    g.connect(unnamed, node, 1);
    EXPECT_EQ(propose(), "a");
    g.connect(g.signal(""), node, 1);
    EXPECT_EQ(propose(), "");
}

TEST(NodeGroup, NumbersInstancesByNameAndNeverReusesANumber) {
    Circuit circuit;
    NodeGroup* root = circuit.getRootNodeGroup();
    root->setName("top");
    // The second name does not change the instance name of the root, which keeps the first one.
    root->setName("renamed");
    EXPECT_EQ(root->getInstanceName(), "top");
    EXPECT_EQ(root->getInstancePath(), "/");

    const auto addMemory = [](NodeGroup* parent) {
        NodeGroup* child = parent->addChildNodeGroup(NodeGroup::AREA);
        child->setName("mem");
        return child;
    };
    // The declarators run from left to right, so the three become mem0, mem1 and mem2.
    NodeGroup *first = addMemory(root), *second = addMemory(root), *third = addMemory(root);
    // Setting the same name again keeps number 1. A different name starts from its own counter,
    // hence ram0 below.
    second->setName("mem");
    EXPECT_EQ(second->getInstancePath(), "/mem1");
    second->setName("ram");
    EXPECT_EQ(root->findChild("ram0"), second);

    // Takes mem0 inside the new parent, so the group that moves in next has to become mem1.
    addMemory(second);
    first->moveInto(second);
    EXPECT_EQ(first->getInstancePath(), "/ram0/mem1");
    // The last child filled the gap left by the first. The next group is mem3, although mem0 and
    // mem1 are free again under the root.
    EXPECT_EQ(root->getChildren().front().get(), third);
    EXPECT_EQ(addMemory(root)->getInstanceName(), "mem3");
    EXPECT_TRUE(first->isChildOf(root));
    EXPECT_FALSE(first->isChildOf(first));

    circuit.createNodeIn<Node_Signal>(first);
    // Without recursion only the group's own nodes count; the node two levels down shows up only
    // with true.
    EXPECT_TRUE(root->isEmpty(false));
    EXPECT_FALSE(root->isEmpty(true));
    EXPECT_ERROR(utils::InternalError, "m_parent && newParent", root->moveInto(first));
    // Moving a group into its own descendant would cut both off from the root and form a cycle.
    EXPECT_ERROR(utils::InternalError, "isChildOf", second->moveInto(first));
}

// Constructing this object declares the three names; config() refuses to read a name that has not
// been declared.
const NodeGroup::SettingNames SETTINGS{"width", "depth", "latency"};

TEST(NodeGroup, TakesEachSettingFromTheFirstMatchAndRecordsIt) {
    using utils::YamlConfigTree;
    Circuit circuit;
    NodeGroup* group = circuit.getRootNodeGroup()->addChildNodeGroup(NodeGroup::ENTITY);
    group->setName("core");
    EXPECT_EQ(testing::PrintToString(group->getUsedSettings()), "{}");
    NodeGroup::setConfigTree(
        YamlConfigTree::fromText("{a-b: {width: 1}, 'c*': {width: 2}, core0: {width: 3, depth: 4, offset: 5}}"));
    // Entries are tried in order for each setting separately. 'c*' comes before core0 and gives
    // width 2, but it has no depth, so that comes from core0. Latency is in neither, so the
    // default 1 is used and recorded.
    EXPECT_EQ(group->config("width").as<size_t>(0), 2u);
    EXPECT_EQ(group->config("depth").as<size_t>(0), 4u);
    EXPECT_EQ(group->config("latency").as<size_t>(1), 1u);
    EXPECT_EQ(testing::PrintToString(group->getUsedSettings()), "width: 2\ndepth: 4\nlatency: 1");
    EXPECT_EQ(testing::PrintToString(group->getProperties()), "name: core\nwidth: 2\ndepth: 4\nlatency: 1");
    // A name that is read must be declared, whether the file sets it or not.
    for (const char* undeclared : {"offset", "widths"})
        EXPECT_ERROR(utils::InternalError,
                     "declaredSettings().contains(key) Hint: The setting '" + std::string(undeclared) +
                         "' is read, but no SettingNames declares it",
                     std::ignore = group->config(undeclared));
    // The refused reads left no trace in the record.
    EXPECT_EQ(testing::PrintToString(group->getUsedSettings()), "width: 2\ndepth: 4\nlatency: 1");

    // The pattern is checked when the tree is set. The same hyphen was accepted above in a key
    // without a wildcard.
    EXPECT_ERROR(utils::DesignError, "found invalid character in config filter pattern 'a-b*'",
                 NodeGroup::setConfigTree(YamlConfigTree::fromText("a-b*: {width: 1}")));
    NodeGroup::clearConfigTree();
}

TEST(SignalGroup, ReleasesTheMembersOfItsWholeTree) {
    SmallGraph g;
    auto *outer = g.signal("outer"), *inner = g.signal("inner");
    {
        SignalGroup root(SignalGroup::GroupType::STRUCT);
        SignalGroup* child = root.addChildSignalGroup(SignalGroup::GroupType::ARRAY);
        // The relation reaches over several levels, here from grandchild to root.
        EXPECT_TRUE(child->addChildSignalGroup(SignalGroup::GroupType::ARRAY)->isChildOf(&root));
        EXPECT_FALSE(root.isChildOf(child));
        outer->moveToSignalGroup(&root);
        inner->moveToSignalGroup(child);
    }
    // Both signals outlive the groups. Destroying the root also destroyed the child, and each had
    // to clear the pointer held by its member.
    EXPECT_EQ(outer->getSignalGroup(), nullptr);
    EXPECT_EQ(inner->getSignalGroup(), nullptr);
}

} // namespace
} // namespace tsvl::hlim
