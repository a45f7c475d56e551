/*
 * Builds small designs and checks that the current design, group and condition follow the
 * lifetimes of the scope objects. Constructors change global state that later signals read to find
 * their group, comment and condition, and leaving a block restores it in reverse order, also when
 * an exception unwinds it. The last test simulates its design, because the effect of a condition
 * shows only in the values.
 */
#include "support/Errors.h"
#include "support/Files.h"
#include "tsvl/frontend/Area.h"
#include "tsvl/frontend/Comments.h"
#include "tsvl/frontend/ConditionalScope.h"
#include "tsvl/frontend/Operators.h"
#include "tsvl/frontend/support/TestBench.h"

namespace tsvl::test {
namespace {

using utils::DesignError;

const hlim::NodeGroup::SettingNames SETTINGS{"depth"};

// Reading an unassigned Bit creates a node, and its group tells which group is current. Each call
// therefore adds a node to the design.
std::string groupOfNewNode() {
    return Bit().readPort().node->getGroup()->getInstancePath();
}

TEST(DesignScope, LeavesNothingBehindEvenAfterAnException) {
    const auto failDeepInside = [] {
        TestBench bench;
        const Area area("area", true);
        BVec vector = InputPins(8_b);
        IF (vector[0])
            vector(1, 2) = 1;
        ELSE IF (vector[1]) {
            Comments::instance() << "pending";
            vector = "not a literal";
        }
    };
    // The second round would fail at its TestBench if the first had left a design scope active.
    for (int round = 0; round < 2; ++round) {
        EXPECT_ERROR(DesignError, "parsing of BVec literal failed", failDeepInside());
        EXPECT_FALSE(DesignScope::get() || GroupScope::get() || ConditionalScope::get() || ClockScope::get() ||
                     TechnologyScope::get());
        EXPECT_ERROR(utils::InternalError, "GroupScope::getCurrentNodeGroup() != nullptr", Bit());

        // This text is written while no design is active. The new scope must drop it, or the first
        // node below would carry it.
        Comments::instance() << "stray";
        const DesignScope design;
        EXPECT_ERROR(DesignError, "An ELSE needs an IF", ConditionalScope());
        EXPECT_EQ(ConditionalScope::get(), nullptr);
        EXPECT_EQ(Bit().readPort().node->getComment(), "");
    }
}

TEST(DesignScope, ARefusedSecondOneDoesNotDisturbTheFirst) {
    const DesignScope design;
    // The text waits for the next node. The refused scope must not discard it, and the first node
    // uses it up, so the second gets none.
    Comments::instance() << "for the " << 1 << "st node";
    EXPECT_ERROR(DesignError, "Only one design scope can be active at a time!", DesignScope());

    EXPECT_EQ(DesignScope::get(), &design);
    EXPECT_EQ(GroupScope::getCurrentNodeGroup()->getName(), "top");
    EXPECT_EQ(Bit().readPort().node->getComment(), "for the 1st node");
    EXPECT_EQ(Bit().readPort().node->getComment(), "");
    EXPECT_EQ(design.getCircuit().getNodes().size(), 2);
}

TEST(Area, DecidesWhereNodesGoAndShowsInPropertiesAndDrawings) {
    const DesignScope design;
    EXPECT_EQ((std::ostringstream() << design.instanceProperties(true)).str(), "{}");

    const Area first("stage");
    {
        const Area second("stage", true);
        EXPECT_EQ(groupOfNewNode(), "/stage1");
        // Entering through the handle goes below stage0, although stage1 is the current group at
        // this point.
        const auto scopes = first.enter("inner");
        EXPECT_EQ(groupOfNewNode(), "/stage0/inner0");
        // The fallback 4 is returned and also recorded, which is why it appears in the properties
        // below.
        EXPECT_EQ(GroupScope::getCurrentNodeGroup()->config("depth").as<size_t>(4), 4);
        GroupScope region(hlim::NodeGroup::AREA);
        region.setName("region");
        EXPECT_EQ(groupOfNewNode(), "/stage0/inner0/region0");
    }
    EXPECT_EQ(groupOfNewNode(), "/");

    // The listing made with true leaves this entry out; the one made with false contains it.
    first.getNodeGroup()->getProperties()["latency"] = 3;
    EXPECT_EQ((std::ostringstream() << design.instanceProperties(true)).str(), "/stage0/inner0:\n  depth: 4");
    EXPECT_EQ(design.instanceProperties(false)["/stage0"]["latency"].as<uint64_t>(), 3);

    const TempDir dir;
    DesignScope::visualize(dir / "design");
    EXPECT_NE(readFile(dir / "design.svg").find("inner"), std::string::npos);
}

TEST(ConditionalScope, AnElseTakesWhatNoBranchOfItsChainTook) {
    TestBench bench;
    const InputPins pin(2_b);
    const BVec in = pin;

    BVec chained(2_b);
    chained = 0;
    {
        const ConditionalScope first(in[0]);
        chained = 1;
    }
    {
        // Has to stay alive around the next scope, since together they form an else-if.
        const ConditionalScope otherwise;
        const ConditionalScope second(in[1]);
        chained = 2;
    }
    {
        // Covers the whole chain, not just the last condition. Negating in[1] alone would give 3
        // for the value 1, where in[0] has already chosen 1.
        const ConditionalScope otherwise;
        chained = 3;
    }

    BVec nested(2_b);
    nested = 0;
    // clang-format off
    IF (in[0])
        IF (in[1])
            nested = 1;
        ELSE
            nested = 2;
    // Belongs to the outer IF, so the value 2, with only in[1] set, gives 3.
    ELSE
        nested = 3;
    // clang-format on

    const OutputPins chainedOut(chained);
    const OutputPins nestedOut(nested);
    bench.start();
    for (uint64_t value = 0; value < 4; ++value) {
        bench.set(pin, value);
        EXPECT_EQ(bench.get(chainedOut), (std::array{3, 1, 2, 1}[value]));
        EXPECT_EQ(bench.get(nestedOut), (std::array{3, 2, 3, 1}[value]));
    }
}

} // namespace
} // namespace tsvl::test
