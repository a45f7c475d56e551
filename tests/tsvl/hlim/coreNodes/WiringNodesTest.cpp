/*
 * Checks how signal nodes and pins keep their type, name, group and value while they are rewired,
 * moved, cloned or destroyed. GraphBuilder supplies drivers and consumers where a rule depends on
 * connections, and HookEvaluator shows when a pin's value becomes visible. Misuse must raise an
 * error.
 */
#include "support/Errors.h"
#include "tsvl/hlim/coreNodes/Node_Pin.h"
#include "tsvl/hlim/coreNodes/Node_Signal.h"
#include "tsvl/hlim/support/GraphBuilder.h"
#include "tsvl/hlim/support/HookEvaluator.h"
#include "tsvl/state/support/StateText.h"

#include <gtest/gtest.h>

namespace tsvl::test {
namespace {

using namespace hlim;
using utils::DesignError;
using utils::InternalError;

TEST(SignalNode, TakesItsDriversTypeUntilItHasConsumers) {
    GraphBuilder g;
    auto* signal = g.create<Node_Signal>();
    signal->connectInput(g.input(8));
    const NodePort driver = g.input(4);
    signal->connectInput(driver);
    // This consumer fixes the signal's type at four bits; before it, the change from eight to four
    // was allowed.
    g.output({signal, 0});

    EXPECT_ERROR(InternalError, "paramType == myType", signal->connectInput(g.input(8)));
    // The refused connection must leave the old driver in place.
    EXPECT_EQ(signal->getDriver(0), driver);
    signal->connectInput(g.input(4));
    // Disconnecting does not reset the type, which still reads four bits below.
    signal->connectInput({});
    EXPECT_EQ(signal->getOutputConnectionType(0), (ConnectionType{ConnectionType::BITVEC, 4}));
}

// A number after the last underscore is replaced by its successor, without leading zeros;
// otherwise "_2" is appended. An empty number counts as 0, so "data_" gives "data_1", while
// 4294967295 wraps around to 0. An empty name stays empty.
TEST(SignalNode, CountsItsOwnNameUp) {
    Node_Signal signal;
    for (const auto& [name, proposal] : {std::pair{"data", "data_2"},
                                         {"data_9", "data_10"},
                                         {"data_007", "data_8"},
                                         {"data_2x", "data_2x_2"},
                                         {"data_", "data_1"},
                                         {"data_-1", "data_0"},
                                         {"data_4294967295", "data_0"},
                                         {"", ""}}) {
        signal.setName(name);
        EXPECT_EQ(signal.attemptInferOutputName(0), proposal);
    }
}

TEST(SignalNode, LeavesItsGroupWhenMovedOrDestroyed) {
    // Declared before the signals and so destroyed after them, because a signal leaves its group
    // when it is destroyed.
    SignalGroup a(SignalGroup::GroupType::STRUCT), b(SignalGroup::GroupType::STRUCT);
    Node_Signal first, second;
    auto third = std::make_unique<Node_Signal>();
    for (Node_Signal* signal : {&first, &second, third.get()})
        signal->moveToSignalGroup(&a);

    first.moveToSignalGroup(&b);
    // The order is part of the check: the last signal has taken the place of the one that left.
    EXPECT_EQ(a.getNodes(), (std::vector{third.get(), &second}));
    EXPECT_EQ(b.getNodes(), std::vector{&first});
    third.reset();
    EXPECT_EQ(a.getNodes(), std::vector{&second});
}

TEST(Pin, DrivesTheValueLastSetFromTheNextEvaluationOn) {
    GraphBuilder g;
    const NodePort pin = g.input(4);
    HookEvaluator hooks(g.circuit);
    hooks.setInput(pin.node, stateFromText("10X1"));
    // Setting an input only stores the value; the pin still shows its undefined start value until
    // evaluate() runs.
    EXPECT_EQ(hooks.getText(pin), "XXXX");
    hooks.evaluate();
    EXPECT_EQ(hooks.getText(pin), "10X1");
    EXPECT_ERROR(InternalError, "newState.size() ==", hooks.setInput(pin.node, stateFromText("101")));
}

TEST(Pin, RefusesUseAgainstItsDirection) {
    GraphBuilder g;
    const NodePort in = g.input(4);
    EXPECT_ERROR(DesignError, "failed: !m_isInputPin", g.inputs[0]->connect(in));
    EXPECT_ERROR(DesignError, "failed: m_isInputPin", g.output(in)->setBool());
}

TEST(Pin, CloneKeepsTypeAndDifferentialNames) {
    GraphBuilder g;
    Node_Pin* pin = g.output(g.inputBit(), "clk");
    pin->setDifferential("_p", "_n");
    // Renaming afterwards must not affect the two differential names, which were formed from
    // "clk".
    pin->setName("renamed");

    // The clone has no driver to take a type from, so BOOL must have been copied from the pin.
    const auto* clone = nodeCast<Node_Pin>(g.circuit.createUnconnectedClone(pin));
    EXPECT_EQ(clone->getTypeName(), "ioPin_differential");
    EXPECT_EQ(clone->getDifferentialPosName() + ' ' + clone->getDifferentialNegName(), "clk_p clk_n");
    EXPECT_EQ(clone->getConnectionType(), (ConnectionType{ConnectionType::BOOL, 1}));
}

} // namespace
} // namespace tsvl::test
