/*
 * Simulates small circuits with registers and compares the output as text after power-on and after
 * each step, then checks proposed names, cloning and the reset line as a signal. A GraphBuilder
 * makes the circuit first; a HookEvaluator built from it then drives resets, inputs and clock
 * cycles. Circuits with unusable reset values or widths must already fail when the evaluator is
 * constructed.
 */
#include "tsvl/hlim/coreNodes/Node_Register.h"

#include "support/Errors.h"
#include "tsvl/hlim/coreNodes/Node_ClkRst2Signal.h"
#include "tsvl/hlim/support/GraphBuilder.h"
#include "tsvl/hlim/support/HookEvaluator.h"
#include "tsvl/state/support/StateText.h"

#include <gtest/gtest.h>

namespace tsvl::test {
namespace {

using namespace hlim;
using utils::InternalError;
using Active = RegisterAttributes::Active;
using enum RegisterAttributes::ResetType;

/// The output after power-on and after each step: 'R' asserts the reset, 'r' releases it, and '0', '1' and 'X' are
/// clock edges with that enable and the data 01.
std::string traceRegister(GraphBuilder::ResetType resetType, Active active, bool hasResetValue,
                          std::string_view steps) {
    // The data is 01 and the reset value 10, so the text shows which of them the register took; XX
    // means neither is known.
    GraphBuilder g;
    Clock* clock = g.clock(resetType);
    clock->getRegAttribs().resetActive = active;
    const NodePort enable = g.inputBit();
    const NodePort q = g.reg(clock, g.constant("01"), hasResetValue ? g.constant("10") : NodePort{}, enable);

    HookEvaluator hooks(g.circuit);
    // The state before the first step is recorded too, so a trace has one entry more than it has
    // steps.
    std::string trace = hooks.getText(q);
    for (const char step : steps) {
        if (step == 'R' || step == 'r') {
            // Asserts or releases the reset whatever its active level, which is why both levels
            // must give the same trace.
            hooks.setReset(step == 'R');
        } else {
            hooks.setInput(enable.node, stateFromText({&step, 1}));
            hooks.cycle();
        }
        trace += ' ' + hooks.getText(q);
    }
    return trace;
}

TEST(Register, FollowsEnableAndEveryKindOfReset) {
    // In the first row an undefined enable gives XX even though the held value and the data are
    // both 01. In the second, R changes nothing until the next edge, and the reset then wins over
    // any enable. In the third, R acts at once. Without a reset value, an edge during reset keeps
    // the old output, even with an undefined enable.
    const struct {
        GraphBuilder::ResetType resetType;
        bool hasResetValue;
        const char* steps;
        const char* outputs;
    } cases[] = {
        {SYNCHRONOUS, true, "01X01", "10 10 01 XX XX 01"},
        {SYNCHRONOUS, true, "1R0X1r01", "10 01 01 10 10 10 10 10 01"},
        {ASYNCHRONOUS, true, "1R1r01", "10 01 10 10 10 10 01"},
        {NONE, true, "R1r0", "10 10 01 01 01"},
        {SYNCHRONOUS, false, "R1r1RX", "XX XX XX XX 01 01 01"},
        {ASYNCHRONOUS, false, "1RXrX", "XX 01 01 01 01 XX"},
    };
    for (const auto& c : cases)
        for (const Active active : {Active::HIGH, Active::LOW})
            EXPECT_EQ(traceRegister(c.resetType, active, c.hasResetValue, c.steps), c.outputs) << c.steps;
}

TEST(Register, UnconnectedEnableLoadsAndUnconnectedDataIsUndefined) {
    // Makes 130 bits, more than two 64-bit words, with an undefined bit near one end.
    const std::string wide = "1X" + std::string(127, '0') + '1';
    GraphBuilder g;
    Clock* clock = g.clock();
    const NodePort first = g.reg(clock, g.constant(wide));
    const NodePort second = g.reg(clock, first);
    const NodePort withoutData = g.reg(clock, {}, g.constant("1010"));

    HookEvaluator hooks(g.circuit);
    EXPECT_EQ(hooks.getText(withoutData), "1010");
    hooks.cycle();
    EXPECT_EQ(hooks.getText(first), wide);
    // The second register sampled the first before that one changed, so it still shows the
    // undefined power-on value after one cycle.
    EXPECT_EQ(hooks.getText(second), std::string(wide.size(), 'X'));
    EXPECT_EQ(hooks.getText(withoutData), "XXXX");
}

TEST(Register, ResetValueMustBeKnownAtPowerOnUnlessItIsAConstant) {
    GraphBuilder g;
    Clock* clock = g.clock();
    // The constant is found through two signals, and its undefined bit is kept.
    const NodePort constant = g.reg(clock, g.input(2), g.signal(g.signal(g.constant("1X"))));
    // This reset value has to be computed at power-on: the inverse of 10 is 01.
    const NodePort computed = g.reg(clock, g.input(2), g.logic(Node_Logic::NOT, g.constant("10")));
    HookEvaluator hooks(g.circuit);
    EXPECT_EQ(hooks.getText(constant), "1X");
    EXPECT_EQ(hooks.getText(computed), "01");

    // An input has no value yet at power-on, so the reset value cannot be determined.
    g.reg(clock, g.input(2), g.input(2));
    EXPECT_ERROR(InternalError, "Can not determine reset value of register!", HookEvaluator(g.circuit));
}

TEST(Register, RefusesInputsOfAnotherWidthBeforeItReadsThem) {
    for (const auto& [input, error] : {std::pair{Node_Register::DATA, "reads 4 bits of its input data_in"},
                                       {Node_Register::RESET_VALUE, "constNode->getValue().size() == width"}}) {
        GraphBuilder g;
        // The register is built with 4-bit data. Afterwards one input, data or reset value, is
        // given 3 bits.
        g.reg(g.clock(), g.input(4)).node->connectInput(input, g.constant("111"));
        EXPECT_ERROR(InternalError, error, HookEvaluator(g.circuit));
    }
}

// Only the last counter is raised, and it may gain a digit, as from 9 to 10. A suffix without a
// number does not count as a counter, so a new one is appended. An unnamed driver gives no name.
TEST(Register, CountsDelaysInItsName) {
    GraphBuilder g;
    for (const auto& [driver, proposal] : {std::pair{"cnt", "cnt_delayed1"},
                                           {"cnt_delayed9", "cnt_delayed10"},
                                           {"x_delayed1_delayed2", "x_delayed1_delayed3"},
                                           {"cnt_delayed", "cnt_delayed_delayed1"},
                                           {"", ""}})
        EXPECT_EQ(g.reg(g.clock(), g.signal(g.input(1), driver)).node->attemptInferOutputName(0), proposal);
}

TEST(Register, CloneKeepsFlagsAndCondition) {
    Node_Register original;
    original.setFlags(Node_Register::ALLOW_RETIMING_FORWARD | Node_Register::IS_BOUND_TO_MEMORY);
    original.setConditionId(7);
    const auto clone = original.cloneUnconnected();
    // The two flags combine to 1 + 4 = 5, so this also fixes their bit values.
    EXPECT_EQ(nodeCast<Node_Register>(clone.get())->getFlags(), 5u);
    EXPECT_EQ(nodeCast<Node_Register>(clone.get())->getConditionId(), 7u);
}

TEST(ResetSignal, CarriesTheLevelOfTheLine) {
    GraphBuilder g;
    Clock* clock = g.clock();
    // With an active-low reset, the signal reads 0 while the reset is asserted and 1 once it is
    // released. Until it is first set, it is undefined.
    clock->getRegAttribs().resetActive = Active::LOW;
    clock->setResetName("rst_n");
    auto* reset = g.create<Node_ClkRst2Signal>();
    reset->setClock(clock);
    EXPECT_EQ(reset->attemptInferOutputName(0), "rst_n");

    HookEvaluator hooks(g.circuit);
    hooks.powerOn();
    EXPECT_EQ(hooks.getText({reset, 0}), "X");
    hooks.setReset(true);
    EXPECT_EQ(hooks.getText({reset, 0}), "0");
    hooks.setReset(false);
    EXPECT_EQ(hooks.getText({reset, 0}), "1");
}

} // namespace
} // namespace tsvl::test
