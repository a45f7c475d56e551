/*
 * Exercises the ways to reach into a graph that is already built: hooks before and after a node,
 * lookup of pins, access to a node group's signals by name, and attributes on a path. A get reads
 * the driver of a port, while assigning to a hook replaces the value that consumers see. The group
 * tests share a fixture whose area has named signals where values enter and leave, since the group
 * hooks find them by these names.
 */
#include "support/Errors.h"
#include "tsvl/frontend/Area.h"
#include "tsvl/frontend/Attributes.h"
#include "tsvl/frontend/GraphTools.h"
#include "tsvl/frontend/NodeGroupIO.h"
#include "tsvl/frontend/NodeGroupNamedSignals.h"
#include "tsvl/frontend/Operators.h"
#include "tsvl/frontend/support/TestBench.h"
#include "tsvl/hlim/coreNodes/Node_Pin.h"
#include "tsvl/hlim/coreNodes/Node_Signal.h"
#include "tsvl/hlim/supportNodes/Node_PathAttributes.h"

namespace tsvl::test {
namespace {

using utils::DesignError;
using utils::InternalError;

TEST(GraphHooks, AfterAnOutputReachAllConsumersAndBeforeAnInputOnlyOne) {
    TestBench bench;
    const InputPins in(8_b);
    const OutputPins first(in);
    const OutputPins second(in);
    // `in` is never given a value, so a defined result at either output can only come from this
    // hook.
    hookBVecAfter(in.getNode()) = "x10";
    // Starts from the present driver, 0x10 by now, and puts the sum back in front of `second`
    // alone.
    BVec hook = hookBVecBefore(second.getNode());
    hook += 1;
    // The port is looked up after the hook was changed, so it yields the new driver and reads
    // 0x11.
    const OutputPins observed(getBVecBefore({second.getNode(), 0}));

    bench.start();
    EXPECT_EQ(bench.get(first), 0x10u);
    EXPECT_EQ(bench.get(second), 0x11u);
    EXPECT_EQ(bench.get(observed), 0x11u);
}

TEST(GraphHooks, CheckConnectionAndType) {
    const DesignScope design;
    auto* open = DesignScope::createNode<hlim::Node_Signal>();
    // The second argument is used only because the input has no driver. Without it, the same call
    // is refused below.
    EXPECT_EQ(stateToText(evaluateStatically(getBitBefore({open, 0}, '1'))), "1");
    EXPECT_EQ(stateToText(evaluateStatically(getBVecBefore({open, 0}, "b10"))), "10");
    EXPECT_ERROR(DesignError, "driver.node != nullptr", getBitBefore({open, 0}));
    EXPECT_ERROR(DesignError, "Can't bvec-hook unconnected input", hookBVecBefore(open));

    const InputPin bit;
    // One bit wide on purpose: a vector of width 1 must still not pass for a Bit.
    const InputPins vector(1_b);
    EXPECT_ERROR(DesignError, "not a BVec", hookBVecAfter(bit.getNode()));
    EXPECT_ERROR(DesignError, "not a Bit", hookBitAfter(vector.getNode()));
    EXPECT_ERROR(DesignError, "not a BVec", hookBVecBefore(OutputPin(bit).getNode()));
    EXPECT_ERROR(DesignError, "not a Bit", hookBitBefore(OutputPins(vector).getNode()));
}

TEST(GraphHooks, FindThePinsOfASignal) {
    const DesignScope design;
    const InputPin in;
    Bit signal = in;
    signal.setName("through");
    const OutputPin out(signal);
    // The search passes through named signal nodes but ends at logic, so the inverted signal below
    // has no input pin.
    EXPECT_EQ(getInputPin(signal), in.getNode());
    EXPECT_EQ(getOutputPin(signal), out.getNode());
    EXPECT_EQ(getInputPin(!signal), nullptr);
}

/// A group that passes a bit through under one name, and inverts a vector.
class GroupWithBorder : public testing::Test {
protected:
    GroupWithBorder() {
        Bit bit = m_bitIn;
        BVec vector = m_vectorIn;
        {
            const auto scope = m_area.enter();
            // The bit enters and leaves under the same name, so "line" is both an input and an
            // output of the group. The vector enters as "operand" and leaves as "result".
            bit.setName("line");
            vector.setName("operand");
            vector = ~vector;
            vector.setName("result");
        }
        // Made after the scope has closed, so the values cross the border of the group on their
        // way to the pins.
        m_bitOut.emplace(bit);
        m_vectorOut.emplace(vector);
    }

    // Stands first because the members below build nodes in its design. They are also destroyed
    // before it.
    TestBench m_bench;
    const Area m_area{"unit"};
    const InputPin m_bitIn;
    const InputPins m_vectorIn{4_b};
    std::optional<OutputPin> m_bitOut;
    std::optional<OutputPins> m_vectorOut;
};

TEST_F(GroupWithBorder, CanBeReplacedThroughItsHooks) {
    // Runs before the hooks are taken, so the names at the border must survive optimisation.
    m_bench.design.postprocess();
    NodeGroupIO io(m_area.getNodeGroup());
    io.outputBits.at("line") = !io.inputBits.at("line");
    // With 5 at the input the group's own inverter would give 10, so a 6 proves that it was
    // bypassed.
    io.outputBVecs.at("result") = io.inputBVecs.at("operand") + 1;

    m_bench.start();
    m_bench.set(m_bitIn, 1);
    m_bench.set(m_vectorIn, 5);
    EXPECT_EQ(m_bench.get(*m_bitOut), 0u);
    EXPECT_EQ(m_bench.get(*m_vectorOut), 6u);
}

TEST_F(GroupWithBorder, NeedsUniquelyNamedSignalsOnIt) {
    Bit twin = m_bitIn;
    {
        const auto scope = m_area.enter();
        twin.setName("line");
    }
    EXPECT_ERROR(DesignError, "ambigous", NodeGroupNamedSignals(m_area.getNodeGroup()).getBit("line"));
    EXPECT_ERROR(InternalError, "name duplicates", NodeGroupIO(m_area.getNodeGroup()));

    // The flag enters the area at once, so the inverter lands in it with no named signal between
    // the border and the logic.
    const Area logic("logic", true);
    const Bit inverted = !twin;
    EXPECT_ERROR(InternalError, "First node of signal entering", NodeGroupIO(logic.getNodeGroup()));
}

TEST_F(GroupWithBorder, OffersItsSignalsByName) {
    const NodeGroupNamedSignals signals(m_area.getNodeGroup());
    EXPECT_TRUE(signals.containsSignal("result"));
    EXPECT_TRUE(signals.getSignals("missing").empty());
    EXPECT_ERROR(DesignError, "not found in node group", signals.getBit("missing"));
    EXPECT_ERROR(DesignError, "not a Bit", signals.getBit("result"));

    signals.hookBVecBefore("operand") = "b0011";
    signals.hookBitAfter("line") = '1';
    // Static evaluation works because the hook has cut the input pin off: inverting 0011 gives
    // 1100.
    EXPECT_EQ(stateToText(evaluateStatically(signals.getBVec("result"))), "1100");
    m_bench.start();
    EXPECT_EQ(m_bench.get(*m_bitOut), 1u);
}

TEST(PathAttribute, StaysWithTheValuesAtTheCall) {
    DesignScope design;
    const InputPins in(4_b);
    BVec start = in;
    const BVec end = ~start;
    hlim::PathAttributes attributes;
    attributes.multiCycle = 2;
    pathAttribute(start, end, attributes);
    // Relies on the attribute node being the newest one, so it is fetched before the next
    // assignment can add nodes.
    const auto* node = hlim::nodeCast<hlim::Node_PathAttributes>(design.getCircuit().getNodes().back().get());
    // Changes the variable only. The attribute must stay on the value that `start` held at the
    // call.
    start = 0;

    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getAttribs().multiCycle, 2u);
    EXPECT_EQ(node->getNonSignalDriver(hlim::Node_PathAttributes::START).node, in.getNode());
    EXPECT_EQ(node->getDriver(hlim::Node_PathAttributes::END), end.readPort());
}

} // namespace
} // namespace tsvl::test
