/*
 * Checks helpers that build larger structures from plain signals: flat multiplexers and decoders,
 * byte order swapping and message taps. The multiplexers are simulated for every index, with and
 * without postprocessing, while smaller cases are evaluated during construction without a clock.
 * The taps need a real simulation, whose runner collects their messages by severity.
 */
#include "support/Errors.h"
#include "tsvl/frontend/ConditionalScope.h"
#include "tsvl/frontend/FlatMux.h"
#include "tsvl/frontend/Operators.h"
#include "tsvl/frontend/SignalTap.h"
#include "tsvl/frontend/SimSigHandle.h"
#include "tsvl/frontend/SwapEndian.h"
#include "tsvl/frontend/support/TestBench.h"
#include "tsvl/simulation/support/ProcessRunner.h"

#include <set>

namespace tsvl::test {
namespace {

using utils::DesignError;

TEST(FlatMux, SelectsAndDecodesEveryIndex) {
    // Byte i holds 0x11 * (i + 1), so a wrong selection shows which element was taken: index 2
    // must give 0x33.
    constexpr uint64_t ELEMENTS = 0x8877665544332211;
    for (const size_t selectorWidth : {0, 1, 3})
        for (const bool postprocess : {false, true}) {
            // Each combination needs its own bench, since only one design can be active and
            // postprocessing changes it.
            TestBench bench;
            const size_t count = size_t{1} << selectorWidth;
            // The braces matter: with parentheses this line would declare a function.
            const InputPins selector{BitWidth(selectorWidth)};
            const InputPins array(8_b * count);
            const OutputPins selected(muxFlat(selector, array));
            const OutputPins oneHot(decoder(selector));
            const OutputPins oneCold(demuxFlat(selector, '0', '1'));
            if (postprocess)
                bench.design.postprocess();

            bench.start();
            bench.set(array, ELEMENTS);
            for (size_t index = 0; index < count; ++index) {
                SCOPED_TRACE(testing::PrintToString(std::tuple(selectorWidth, postprocess, index)));
                bench.set(selector, index);
                EXPECT_EQ(bench.get(selected), 0x11 * (index + 1));
                EXPECT_EQ(bench.get(oneHot), 1u << index);
                // All bits but the selected one are set: index 2 of 8 gives 0xFB. With a selector
                // of no bits there is one element, and the result is 0.
                EXPECT_EQ(bench.get(oneCold), utils::bitMask(count) ^ (1u << index));
            }
        }
}

TEST(FlatMux, TakesABitAsSelectorAndRefusesUnevenArrays) {
    const DesignScope design;
    // The selector width sets the number of elements: one bit splits the 24 bits into two halves
    // of 12, with element 0 in the low half.
    EXPECT_EQ(simu(muxFlat(Bit('0'), "xABC123")).value(), 0x123u);
    EXPECT_EQ(simu(muxFlat(Bit('1'), "xABC123")).value(), 0xABCu);
    EXPECT_ERROR(DesignError, "flat array must be evenly divisible", muxFlat(Bit(), BVec(7_b)));
    EXPECT_ERROR(DesignError, "l.divisibleBy(r)", muxFlat(BVec(2_b), BVec(30_b)));
}

TEST(SwapEndian, ReversesTheSymbolsOfEachWord) {
    const DesignScope design;
    BVec word = "x11223344";
    word.setName("word");
    EXPECT_EQ(simu(swapEndian(word, 8_b)).value(), 0x44332211u);
    EXPECT_EQ(swapEndian(word, 8_b).getName(), "word_swapped");
    // With 16-bit words the bytes swap only within each word: 1122 becomes 2211 and 3344 becomes
    // 4433, while the words stay in place.
    EXPECT_EQ(simu(swapEndian(word, 8_b, 16_b)).value(), 0x22114433u);
    // The 12 bits are no whole number of bytes. zext permits filling them up to 0x0ABC, which
    // swaps to 0xBC0A, and without it the call is refused.
    EXPECT_EQ(simu(swapEndian(zext(BVec("xABC")), 8_b)).value(), 0xBC0Au);

    EXPECT_ERROR(DesignError, "no expansion policy", swapEndian("xABC", 8_b));
    EXPECT_ERROR(DesignError, "0 bits wide", swapEndian(word, 0_b));
    EXPECT_ERROR(DesignError, "l.divisibleBy(r)", swapEndian(word, 8_b, 24_b));
    EXPECT_ERROR(DesignError, "l.divisibleBy(r)", swapEndian(word, 8_b, 0_b));
    // The 16-bit words divide the 32 bits evenly, but symbols of 3 bits do not divide a word.
    EXPECT_ERROR(DesignError, "whole symbols", swapEndian(word, 3_b, 16_b));
}

// Drops repetitions, so the tests do not depend on how often a tap reports the same message.
std::set<std::string> distinct(const std::vector<std::string>& messages) {
    return {messages.begin(), messages.end()};
}

TEST(SignalTap, ReportsUnderItsConditionOutsideReset) {
    using Active = hlim::RegisterAttributes::Active;
    using Messages = std::set<std::string>;
    // Both polarities are tried because a tap has to know which level of the reset keeps it
    // silent.
    for (const Active resetActive : {Active::HIGH, Active::LOW})
        for (const bool level : {false, true}) {
            ClockConfig config;
            config.m_resetActive = resetActive;
            TestBench bench(config);
            // Undefined during the reset, which would fire every tap.
            const InputPin condition;
            // Fires while the condition is low, the opposite of warnTap. The streamed parts form a
            // single message.
            assertTap(condition) << "not "
                                 << "set";
            warnTap(condition) << "warning";
            debugTap(!Bit(condition)) << "clear";
            debugTap() << "always";
            // A tap without a condition of its own still obeys the enclosing scope, so this one
            // stays silent when the condition is low.
            IF (condition)
                debugTap() << "in scope";

            ProcessRunner runner(bench.design.getCircuit());
            runner.run([&]() -> SimProcess {
                // Gives the condition a defined level before the clock edge that the process waits
                // for.
                simu(condition) = level;
                co_await onClk(bench.clock);
            });
            EXPECT_EQ(distinct(runner.asserts), level ? Messages{} : Messages{"not set"});
            EXPECT_EQ(distinct(runner.warnings), level ? Messages{"warning"} : Messages{});
            EXPECT_EQ(distinct(runner.debugMessages), (Messages{"always", level ? "in scope" : "clear"}));
        }
}

TEST(SignalTap, HasOneTriggerAndOneInputForEachDriver) {
    const DesignScope design;
    const Bit condition = InputPin();
    const BVec value = InputPins(4_b);
    SignalTapBuilder tap = warnTap(condition);
    // Index 0 is taken by the condition. Adding the same driver again returns the existing index 1
    // instead of a new input.
    EXPECT_EQ(tap.addInput(value.readPort()), 1u);
    EXPECT_EQ(tap.addInput(value.readPort()), 1u);
    // The trigger has to be the first input, and that place is already taken.
    EXPECT_ERROR(utils::InternalError, "Condition must be the first input", tap.triggerIfNot(condition));
}

} // namespace
} // namespace tsvl::test
