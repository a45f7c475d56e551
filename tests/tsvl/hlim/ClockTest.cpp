/*
 * Checks how derived clocks relate to their parents: which clock supplies the pins, how long a
 * reset has to last and what a clone takes over. Each test changes settings step by step on a
 * small tree of clocks and asks again after each change, so the order of the statements matters.
 */
#include "support/Errors.h"
#include "tsvl/hlim/support/SmallGraph.h"
#include "tsvl/utils/Exceptions.h"

namespace tsvl::hlim {
namespace {

using test::SmallGraph;
using ResetType = RegisterAttributes::ResetType;

TEST(Clock, SharesPinsOnlyWithAParentOfTheSameKind) {
    SmallGraph g;
    DerivedClock* child = g.circuit.createDerivedClock(g.clock);
    DerivedClock* grandchild = g.circuit.createDerivedClock(child);
    EXPECT_EQ(grandchild->getClockPinSource(), g.clock);
    EXPECT_EQ(grandchild->getResetPinSource(), g.clock);

    // A different reset name splits off the reset pin only; the clock pin is still that of the
    // root.
    grandchild->setResetName("other");
    EXPECT_EQ(grandchild->getResetPinSource(), grandchild);
    EXPECT_EQ(grandchild->getClockPinSource(), g.clock);

    // The child now needs a clock pin of its own, and the grandchild follows it, as its own
    // multiplier is still 1.
    child->setFrequencyMultiplier(2);
    EXPECT_EQ(grandchild->getClockPinSource(), child);
    grandchild->setPhaseSynchronousWithParent(false);
    EXPECT_EQ(grandchild->getClockPinSource(), grandchild);
    grandchild->setPhaseSynchronousWithParent(true);
    grandchild->setName("other");
    EXPECT_EQ(grandchild->getClockPinSource(), grandchild);

    grandchild->setFrequencyMultiplier({1, 4});
    // Multipliers apply along the chain: 100 of the root times 2 times 1/4 gives 50.
    EXPECT_EQ(grandchild->getAbsoluteFrequency(), ClockRational(50));
}

TEST(Clock, HoldsTheResetLongEnoughForItsRegisters) {
    SmallGraph g;
    EXPECT_EQ(g.clock->getMinResetCycles(), 0u);
    g.reg("synchronous");
    EXPECT_EQ(g.clock->getMinResetCycles(), 1u);
    EXPECT_EQ(g.clock->getMinResetTime(), ClockRational(0));

    DerivedClock* slow = g.circuit.createDerivedClock(g.clock);
    slow->setFrequencyMultiplier({1, 4});
    slow->getRegAttribs().resetType = ResetType::ASYNCHRONOUS;
    // The slow clock has no registers yet, so its asynchronous reset asks for no time.
    EXPECT_EQ(g.clock->getMinResetTime(), ClockRational(0));
    g.reg("asynchronous", nullptr, slow);
    // An asynchronous reset asks for time and not cycles: one period at a quarter of 100 is 1/25.
    EXPECT_EQ(g.clock->getMinResetTime(), ClockRational(1, 25));
    EXPECT_EQ(slow->getMinResetCycles(), 0u);

    slow->setPhaseSynchronousWithParent(false);
    // Without a fixed phase to the parent, the cycles of the derived clock cannot be counted in
    // those of the parent.
    EXPECT_ERROR(utils::InternalError, "d->m_phaseSynchronousWithParent", g.clock->getMinResetCycles());
}

TEST(Clock, NeverCutsTheResetOfADerivedClockShort) {
    const struct {
        ClockRational multiplier;
        size_t ownCycles;
        size_t parentCycles;
    } cases[] = {{1, 5, 5}, {{3, 2}, 1, 2}, {{1, 4}, 3, 12}, {{2, 3}, 3, 5}, {{1, 4}, 0, 0}};
    for (const auto& [multiplier, ownCycles, parentCycles] : cases) {
        SmallGraph g;
        DerivedClock* derived = g.circuit.createDerivedClock(g.clock);
        derived->setFrequencyMultiplier(multiplier);
        derived->setMinResetCycles(ownCycles);
        EXPECT_EQ(g.clock->getMinResetCycles(), parentCycles) << multiplier;
    }
}

TEST(Clock, ACloneHasItsOwnSettingsButNoResetLength) {
    SmallGraph g;
    DerivedClock* source = g.circuit.createDerivedClock(g.clock);
    source->setFrequencyMultiplier(3);
    source->setResetName("rst_n");
    source->setTriggerEvent(Clock::TriggerEvent::FALLING);
    source->getRegAttribs().resetActive = RegisterAttributes::Active::LOW;
    source->setMinResetCycles(7);

    Clock* parent = g.circuit.createClock<RootClock>("other", ClockRational(10));
    const Clock* clone = g.circuit.createUnconnectedClock(source, parent);
    EXPECT_EQ(parent->getDerivedClocks().at(0), clone);
    // The multiplier is copied and not the resulting frequency: 10 of the new parent times 3 gives
    // 30.
    EXPECT_EQ(clone->getAbsoluteFrequency(), ClockRational(30));
    EXPECT_EQ(clone->getName() + ' ' + clone->getResetName(), "clk rst_n");
    EXPECT_EQ(clone->getTriggerEvent(), Clock::TriggerEvent::FALLING);
    EXPECT_EQ(clone->getRegAttribs().resetActive, RegisterAttributes::Active::LOW);
    EXPECT_EQ(clone->getMinResetCycles(), 0u);
    EXPECT_ERROR(utils::InternalError, "newParent == nullptr", g.clock->cloneUnconnected(parent));
}

} // namespace
} // namespace tsvl::hlim
