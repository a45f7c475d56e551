/*
 * Checks nodes that support simulation and export: signal taps, the two nodes that choose between
 * alternative inputs, and nodes carrying attributes or the description of an external primitive.
 * Taps are run for a single commit, and what they report is collected as text. The alternative
 * nodes are tested through their connection rules, and the last test clones nodes and compares
 * what the clones kept.
 */
#include "support/Errors.h"
#include "tsvl/hlim/support/GraphBuilder.h"
#include "tsvl/hlim/support/HookEvaluator.h"
#include "tsvl/hlim/supportNodes/Node_Attributes.h"
#include "tsvl/hlim/supportNodes/Node_Default.h"
#include "tsvl/hlim/supportNodes/Node_ExportOverride.h"
#include "tsvl/hlim/supportNodes/Node_External.h"
#include "tsvl/hlim/supportNodes/Node_PathAttributes.h"
#include "tsvl/hlim/supportNodes/Node_SignalTap.h"

#include <gtest/gtest.h>

namespace tsvl::test {
namespace {

using namespace hlim;
using utils::InternalError;
using Tap = Node_SignalTap;

// An empty result means that nothing was reported. Errors from building the evaluator or from the
// commit pass through to the caller, where EXPECT_ERROR can catch them.
std::string reportsOfOneCommit(Circuit& circuit) {
    struct Log : sim::SimulatorCallbacks {
        std::string text;
        void onAssert(const BaseNode*, std::string message) override { text += "assert " + message; }
        void onWarning(const BaseNode*, std::string message) override { text += "warn " + message; }
        void onDebugMessage(const BaseNode*, std::string message) override { text += "debug " + message; }
    } log;
    HookEvaluator(circuit).commit(log);
    return log.text;
}

// Adds no input. The first one the caller adds becomes the condition, unless the trigger is
// TRIG_ALWAYS.
Tap* makeTap(GraphBuilder& g, Tap::Level level, Tap::Trigger trigger) {
    Tap* tap = g.create<Tap>();
    tap->setLevel(level);
    tap->setTrigger(trigger);
    return tap;
}

TEST(SignalTap, ReportsAtItsLevelUnlessTheConditionSurelySaysNo) {
    constexpr char unconnected = '-';
    const struct {
        Tap::Level level;
        Tap::Trigger trigger;
        // The conditions that must lead to a report. X and an open input are among them for all
        // levels but the silent one: a low trigger keeps quiet at 1 alone.
        std::string_view firesAt;
        const char* report;
    } cases[] = {
        {Tap::LVL_ASSERT, Tap::TRIG_FIRST_INPUT_LOW, "0X-", "assert "},
        {Tap::LVL_WARN, Tap::TRIG_FIRST_INPUT_HIGH, "1X-", "warn "},
        {Tap::LVL_DEBUG, Tap::TRIG_ALWAYS, "01X-", "debug "},
        {Tap::LVL_SILENT, Tap::TRIG_ALWAYS, "", ""},
    };
    for (const auto& c : cases)
        for (const char condition : {'0', '1', 'X', unconnected}) {
            GraphBuilder g;
            // An open condition is still an input that exists, just without a driver. A tap with
            // no input at all is an error, as tested further down.
            makeTap(g, c.level, c.trigger)->addInput(condition == unconnected ? NodePort{} : g.constantBit(condition));
            const bool fires = c.firesAt.find(condition) != std::string_view::npos;
            EXPECT_EQ(reportsOfOneCommit(g.circuit), fires ? c.report : "") << c.report << condition;
        }
}

TEST(SignalTap, SpellsValuesIntoItsMessage) {
    GraphBuilder g;
    // Level and trigger stay at their defaults, which report as debug without asking for a
    // condition.
    Tap* tap = g.create<Tap>();
    for (const NodePort value : {g.signal(g.constant("10X0")), g.input(0), g.undriven({ConnectionType::BITVEC, 3})}) {
        // The part refers to its value by the input index that addInput returns. A zero-width
        // value is spelled as nothing, hence the two semicolons in a row.
        tap->addMessagePart(Tap::SignalPart{uint32_t(tap->addInput(value))});
        tap->addMessagePart(";");
    }
    EXPECT_EQ(reportsOfOneCommit(g.circuit), "debug 10X0;;UNCONNECTED;");
}

TEST(SignalTap, NeedsAConditionOfOneBitUnlessSilent) {
    GraphBuilder g;
    Tap* tap = makeTap(g, Tap::LVL_SILENT, Tap::TRIG_FIRST_INPUT_HIGH);
    // A silent tap is not checked, although its trigger asks for a condition it does not have.
    EXPECT_EQ(reportsOfOneCommit(g.circuit), "");
    tap->setLevel(Tap::LVL_WARN);
    EXPECT_ERROR(InternalError, "Missing condition input signal!", reportsOfOneCommit(g.circuit));
    tap->addInput(g.input(2));
    EXPECT_ERROR(InternalError, "Condition must be 1 bit!", reportsOfOneCommit(g.circuit));
}

// Takes the method for the second input as a member pointer, so that one body covers both node
// classes.
template<class T>
void expectInputsOfOneType(void (T::*connectSecond)(NodePort), const char* hint) {
    GraphBuilder g;
    T* node = g.create<T>();
    node->connectInput(g.input(4));
    EXPECT_ERROR(InternalError, hint, (node->*connectSecond)(g.input(5)));
    // The refused connection must not have changed the output type.
    EXPECT_EQ(node->getOutputConnectionType(0).width, 4u);
    (node->*connectSecond)(g.input(4));
    EXPECT_ERROR(InternalError, hint, node->connectInput(g.input(5)));

    // With the first input open, the second may bring in a new type.
    node->disconnectInput();
    (node->*connectSecond)(g.input(5));
    g.output({node, 0});
    // Both inputs and the output are at 5 bits now, and the output has a reader. The refusal must
    // come from that reader, not from the pairing checked above.
    EXPECT_ERROR(InternalError, "driving other nodes can not change", node->connectInput(g.input(4)));
}

TEST(AlternativeNodes, KeepBothInputsAndTheOutputAtOneType) {
    expectInputsOfOneType(&Node_Default::connectDefault, "signal and default value connection types");
    expectInputsOfOneType(&Node_ExportOverride::connectOverride, "signal and override value connection types");
}

TEST(AlternativeNodes, DefaultCannotBeSimulated) {
    GraphBuilder g;
    g.create<Node_Default>()->connectInput(g.input(1));
    EXPECT_ERROR(InternalError, "must resolve first!", HookEvaluator(g.circuit));
}

TEST(AlternativeNodes, OverrideIsNamedAfterItsFirstNamedDriver) {
    GraphBuilder g;
    auto* node = g.create<Node_ExportOverride>();
    // Neither the signal nor the pin has a name, so there is nothing to derive one from.
    node->connectInput(g.signal(g.input(1)));
    EXPECT_EQ(node->attemptInferOutputName(0), "");
    node->connectOverride(g.input(1, "ref"));
    EXPECT_EQ(node->attemptInferOutputName(0), "ref_export_override");
    // The first input takes precedence over the override as soon as its driver has a name.
    node->connectInput(g.input(1, "count"));
    EXPECT_EQ(node->attemptInferOutputName(0), "count_export_override");
}

// Fills in what a concrete external node would set for itself; the fields belong to the base
// class.
struct Primitive : Node_External {
    void configure() {
        m_isEntity = true;
        m_libraryName = "library";
        m_packageName = "package";
        m_genericParameters["WIDTH"] = "4";
        m_clockPortNames = {"CLK"};
        m_resetPortNames = {"RST"};
        resizeClocks(1);
    }

    std::string getTypeName() const override { return "primitive"; }
    std::string getInputName(size_t) const override { return {}; }
    std::string getOutputName(size_t) const override { return {}; }
    // Copies nothing by hand, so the fields compared below have to arrive through copyBaseToClone.
    std::unique_ptr<BaseNode> cloneUnconnected() const override {
        auto clone = std::make_unique<Primitive>();
        copyBaseToClone(clone.get());
        return clone;
    }
};

TEST(SupportNodes, ClonesCarryAllThatTheExportWrites) {
    GraphBuilder g;
    // The cast holds because a clone has the class of its source.
    const auto clone = [&]<class T>(const T* node) { return static_cast<T*>(g.circuit.createUnconnectedClone(node)); };

    auto* primitive = g.create<Primitive>();
    primitive->configure();
    const Primitive* copy = clone(primitive);
    EXPECT_TRUE(copy->isEntity());
    EXPECT_EQ(copy->getClocks().size(), 1u);
    EXPECT_EQ((std::vector{copy->getLibraryName(), copy->getPackageName(), copy->getGenericParameters().at("WIDTH"),
                           copy->getClockPortNames().at(0), copy->getResetPortNames().at(0)}),
              (std::vector<std::string>{"library", "package", "4", "CLK", "RST"}));

    auto* signal = g.create<Node_Attributes>();
    signal->getAttribs().maxFanout = 4;
    EXPECT_EQ(clone(signal)->getAttribs().maxFanout, 4u);

    auto* path = g.create<Node_PathAttributes>();
    path->getAttribs().falsePath = true;
    EXPECT_TRUE(clone(path)->getAttribs().falsePath);

    Tap* tap = makeTap(g, Tap::LVL_WARN, Tap::TRIG_FIRST_INPUT_LOW);
    tap->addInput(g.inputBit());
    tap->addMessagePart("text");
    const Tap* tapCopy = clone(tap);
    // Level and trigger show in the names: the level is part of the type name, and input 0 is
    // called `trigger`.
    EXPECT_EQ(tapCopy->getTypeName() + ' ' + tapCopy->getInputName(0), "sig_tap_warn trigger");
    EXPECT_EQ(tapCopy->getMessageParts().size(), 1u);
}

} // namespace
} // namespace tsvl::test
