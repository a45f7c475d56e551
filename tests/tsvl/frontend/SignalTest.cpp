/*
 * Checks the value semantics of Bit and BVec: when a read is a snapshot, how widths grow, which
 * bits a selection takes and which uses are refused. Tests on the fixture build constant logic and
 * note the expected bits, which are compared in one simulation after the test body. Tests of
 * refused operations need just a design scope, as the errors come up while the design is built.
 */
#include "support/Errors.h"
#include "tsvl/frontend/ConditionalScope.h"
#include "tsvl/frontend/Constant.h"
#include "tsvl/frontend/Operators.h"
#include "tsvl/frontend/Register.h"
#include "tsvl/frontend/Shifts.h"
#include "tsvl/frontend/support/TestBench.h"
#include "tsvl/hlim/coreNodes/Node_Pin.h"
#include "tsvl/hlim/supportNodes/Node_ExportOverride.h"

#include <set>

namespace tsvl::test {
namespace {

using utils::DesignError;
using utils::InternalError;

/// For designs without inputs: notes what values should be, and simulates at the end of the test.
class Signals : public testing::Test {
protected:
    // Attaches the output pins at once, so they see what a read at this point of the test sees.
    // The bits are written with the highest first, and X stands for undefined.
    void expectBits(const BVec& value, std::string bits) { m_expected.emplace_back(OutputPins(value), bits); }

    // The simulation has to wait until here because early reads may depend on assignments made
    // later in the test body.
    void TearDown() override {
        bench.design.postprocess();
        bench.start();
        for (const auto& [pin, bits] : m_expected)
            EXPECT_EQ(bench.getBits(pin), bits);
    }

    // Declared before the expectations, so the pin handles are destroyed before the design they
    // refer to.
    TestBench bench;

private:
    std::vector<std::pair<OutputPins, std::string>> m_expected;
};

TEST_F(Signals, ReadsAreSnapshotsUnlessNothingIsAssignedYet) {
    BVec vector(4_b);
    // Nothing is assigned yet, so this read is tied to the final value, the 3 from the last
    // assignment. The reads after the first assignment keep the 1 they saw.
    expectBits(vector, "0011");
    vector = 1;
    expectBits(vector, "0001");
    BVec copy = vector(0, 2);
    copy = 2;
    expectBits(vector, "0001");
    vector = 3;

    Bit bit = '0';
    // Asks for the final value explicitly, and so gets the later 'x' instead of the current '0'.
    expectBits(ext(bit.finalValue()), "X");
    bit = 'x';
}

TEST_F(Signals, AMovedFromSignalReadsTheFinalValueOfTheTarget) {
    BVec source = "b01";
    BVec target = std::move(source);
    expectBits(target, "01");
    // The source now follows the target and shows b10, which is assigned only afterwards.
    expectBits(source, "10");
    target = "b10";

    // Moving a vector onto itself must not tie it to its own final value, which would be a loop.
    BVec& same = target;
    target = std::move(same);
    // Assigning a vector without a node leaves the target as it was.
    target = BVec();
    expectBits(target, "10");

    Bit sourceBit = '1';
    BVec vector = "b00";
    vector[1] = std::move(sourceBit);
    expectBits(vector, "10");
    // The moved Bit follows vector[1], which is 0 in the final b01.
    expectBits(ext(sourceBit), "0");
    vector = "b01";
}

TEST_F(Signals, WideningKeepsEarlierReadersOnTheLowBits) {
    BVec vector(4_b);
    const Bit& top = vector.msb();
    // This reader was built for 4 bits and keeps that width. It gets the low bits 0101 of the
    // later value, plus 1.
    expectBits(vector + 1, "0110");
    vector = "b100101";
    // The reference moves with the width: it now means bit 5, which is 1, while the former top bit
    // 3 is 0.
    expectBits(ext(top), "1");

    BVec resized(2_b, Expansion::one);
    const Bit& resizedTop = resized.msb();
    resized.resize(3);
    resized = "b001";
    // The assigned 001 is filled up with ones according to the policy, giving 11001.
    resized.resize(5);
    expectBits(resized, "11001");
    expectBits(ext(resizedTop), "1");

    // A literal 0 needs no bits, so the vector starts with width zero and takes its width from the
    // assigned port.
    BVec empty = 0;
    empty.assign(Bit('1').readPort());
    expectBits(empty, "1");
}

TEST_F(Signals, SelectionsPickTheirBits) {
    const BVec vector = "b11010010";
    // Negative positions count from the top, so from(-3) takes bits 7 to 5. The strided range from
    // 1 to 8 holds two full strides of 3 and takes bits 1 and 4, but not bit 7. The strided slice
    // takes bits 0, 2, 4 and 6.
    const std::pair<Selection, std::string> cases[] = {{Selection::all(), "11010010"},
                                                       {Selection::from(-3), "110"},
                                                       {Selection::range(0, -1), "1010010"},
                                                       {Selection::rangeIncl(1, 4), "1001"},
                                                       {Selection::symbol(1, 3_b), "010"},
                                                       {Selection::stridedRange(1, 8, 3), "11"},
                                                       {Selection::stridedSlice(0, 4, 2), "1100"}};
    for (const auto& [selection, bits] : cases)
        expectBits(vector(selection), bits);
    // Starting right behind the last bit is allowed and selects nothing.
    expectBits(zext(vector(Selection::from(8)), 2_b), "00");

    BVec inverted = vector;
    // The loop variable is an alias, so writing it changes the vector: bits 4 to 2 turn from 100
    // into 011.
    for (Bit& bit : inverted(2, 3))
        bit = !bit;
    expectBits(inverted, "11001110");
    // Offset 1 with stride 2 gives bits 1, 3, 5 and 7, so the last alias clears bit 7.
    inverted(1, 4, 2).bitAliases().back().get() = '0';
    expectBits(inverted, "01001110");
}

TEST_F(Signals, AViewIsExtractedOncePerValue) {
    BVec vector = "xA5";
    const SignalReadPort first = vector(4, 4).readPort();
    // Reading the same view again must reuse the extraction node instead of adding another.
    EXPECT_EQ(vector(4, 4).readPort().node, first.node);
    vector = "x3C";
    expectBits(vector(4, 4), "0011");

    // The passes delete the old driver and may fold the extraction away.
    bench.design.postprocess();
    // A view that still relied on its earlier extraction would miss this value, since that node
    // may be gone.
    vector = "x96";
    expectBits(vector(4, 4), "1001");
}

TEST_F(Signals, ADefaultFillsTheGapsOfConditionalAssignments) {
    // With false the assignments do not take effect and the defaults 1 and b10 must show through.
    for (const bool assigned : {false, true}) {
        Bit bit = BitDefaultValue('1');
        BVec vector = BVecDefaultValue("b10");
        IF (assigned) {
            bit = '0';
            vector = "b01";
        }
        expectBits(ext(bit), assigned ? "0" : "1");
        expectBits(vector, assigned ? "01" : "10");
    }
}

TEST_F(Signals, SimulationIgnoresAnExportOverride) {
    BVec vector = "b01";
    const BVec exported = "b10";
    exportOverride(vector, exported);
    // The override node becomes the new driver of the vector and keeps the replacement on its own
    // input, while the simulation passes on the original b01.
    EXPECT_EQ(vector.readPort().node->getDriver(hlim::Node_ExportOverride::EXPORT_INPUT), exported.readPort());
    expectBits(vector, "01");
}

TEST_F(Signals, AZeroExtendingSelectorDropsTheInputsItCannotReach) {
    // One selector bit reaches only the inputs 0 and 1. The third input is dropped before it can
    // widen the result to 4 bits.
    expectBits(mux(BVec(1), {"b00", "b10", "b1111"}), "10");
    expectBits(mux(BVec(2), {"b00", "b10", 1}), "01");
    // With 64 selector bits the number of addressable inputs, 2^64, no longer fits into 64 bits.
    EXPECT_EQ(mux(BVec(64_b), {1, "b10"}).size(), 2);
    // A selector given as a bit string does not extend, so the third input is an error here
    // instead of being dropped.
    EXPECT_ERROR(DesignError, "larger than can be addressed", mux(BVec("b1"), {"b0", "b1", "b1"}));
}

TEST_F(Signals, StagedShiftsAgreeWithPlainOnes) {
    // The expected text is the fill followed by the leading 8 - amount bits: amount 3 with fill
    // '1' gives 111 and 10010.
    for (unsigned amount = 0; amount < 8; ++amount)
        for (const char fill : {'0', '1'})
            expectBits(shiftRightStaged("x96", constBVec(amount, 3_b), fill),
                       std::string(amount, fill) + std::string("10010110", 8 - amount));
    // INT_MIN cannot be negated as an int. Reduced modulo 5 it is a rotation to the left by 2,
    // which turns 00101 into 10100.
    expectBits(rotateConst("b00101", INT_MIN), "10100");

    EXPECT_ERROR(DesignError, "not implpemented", shiftRightStaged("x96", "b00", '0'));
    EXPECT_ERROR(DesignError, "8 bits by 0", shiftRightStage("x96", 0, '0'));
    EXPECT_ERROR(DesignError, "8 bits by 9", shiftRightStage("x96", 9, '0'));
    EXPECT_ERROR(DesignError, "negative amount", BVec("x96") << -1);
    EXPECT_ERROR(DesignError, "negative amount", BVec("x96") >> -1);
}

TEST_F(Signals, PinsMayHaveNoBits) {
    const BVec nothing = InputPins(0_b);
    expectBits(nothing, "");
    // The empty operand takes the width of the other one and counts as zero.
    expectBits(zext(nothing) + "b10", "10");
}

TEST(BVec, RefusesBitsThatAreNotThere) {
    const DesignScope design;
    BVec vector = "x00";
    // Several of these would pass a check whose arithmetic overflows: 1 + SIZE_MAX wraps to 0, so
    // does 2 * 2^63, and 2^32 cut to 32 bits is 0. from(9) lies one past the last permitted start.
    for (const Selection& selection :
         {Selection::slice(6, 3), Selection::slice(8, 1), Selection::slice(-9, 2), Selection::from(9),
          Selection::range(0, -9), Selection::stridedSlice(1, 2, 7), Selection::stridedSlice(1, 2, SIZE_MAX),
          Selection::stridedSlice(0, 3, size_t{1} << 63), Selection::slice(int64_t{1} << 32, 1)})
        EXPECT_ERROR(DesignError, "does not lie within 8 bits", vector(selection));
    // The limit is the view's own width: bit 4 exists in the vector but not in the 4-bit view.
    EXPECT_ERROR(DesignError, "does not lie within 4 bits", vector(0, 4)(2, 3));
    EXPECT_ERROR(DesignError, "s.stride <= 1", vector({0, 0, 2, true}));
    EXPECT_ERROR(DesignError, "stride > 0", vector(0, 2, 0));
    EXPECT_ERROR(DesignError, "stride > 0", Selection::stridedRange(0, 2, 0));
    EXPECT_ERROR(DesignError, "no symbol 1 of 0 bits", Selection::symbol(1, 0_b));
    EXPECT_ERROR(DesignError, "no bit 8 in 8 bits", vector[8]);
    EXPECT_ERROR(InternalError, "idx < width", BVec(0).lsb());
    EXPECT_ERROR(DesignError, "no top bit", BVec(0).msb().readPort());
}

TEST(BVec, RefusesWidthsThatCannotBeReconciled) {
    const DesignScope design;
    BVec vector = "x00";
    EXPECT_ERROR(DesignError, "no expansion policy", vector = "b1");
    EXPECT_ERROR(DesignError, "no expansion policy", vector == "b1");
    EXPECT_ERROR(DesignError, "no expansion policy", ext(Bit('1'), 1_b));
    EXPECT_ERROR(DesignError, "implicitly decreased", BVec(5).readPort().expand(2_b, hlim::ConnectionType::BITVEC));
    EXPECT_ERROR(InternalError, "!incrementWidth", vector(0, 2) = "b111");
    // Under a condition the old 8-bit value remains a possible result, so it would have to grow to
    // 12 bits, which takes a policy.
    IF ('1') {
        EXPECT_ERROR(InternalError, "m_expansionPolicy != Expansion::none", vector = "x000");
    }
    EXPECT_ERROR(DesignError, "!m_node", vector = 8_b);
    EXPECT_ERROR(DesignError, "not allowed for alias", vector(0, 2).resize(3));
    EXPECT_ERROR(DesignError, "decrease not allowed", vector.resize(8));
    EXPECT_ERROR(DesignError, "only allowed when expansion policy is set", vector.resize(9));
    // Now that something reads the node, the call from the line above fails for a different
    // reason: the check for readers comes before the one for the policy.
    const BVec reader(vector.outPort());
    EXPECT_ERROR(DesignError, "allowed for unused signals", vector.resize(9));
}

TEST(BVec, WithoutANodeCanOnlyBeCopiedMovedOrAssigned) {
    const DesignScope design;
    BVec unset;
    EXPECT_FALSE(BVec(unset).valid());
    EXPECT_FALSE(BVec(std::move(unset)).valid());
    EXPECT_ERROR(DesignError, "m_node != nullptr", ~unset);
    EXPECT_ERROR(DesignError, "m_node != nullptr", unset[0]);
    EXPECT_ERROR(DesignError, "m_node != nullptr", unset.lsb());
    EXPECT_ERROR(DesignError, "m_node != nullptr", unset(0, 1));
    EXPECT_ERROR(DesignError, "m_node != nullptr", unset.resize(1));
    EXPECT_ERROR(DesignError, "Can only set names to initialized BVecs!", unset.setName("unset"));
    // None of the refused operations may leave a node behind.
    EXPECT_TRUE(design.getCircuit().getNodes().empty());
}

TEST(SignalNames, ReachConditionsRegistersAndPins) {
    TestBench bench;
    Bit a = InputPin();
    Bit b = InputPin();
    a.setName("a");
    b.setName("b");
    Register<BVec> count(2_b);
    count.setReset(0);
    IF (a)
        count = 1;
    // The name applies to the register as a whole, although it is set inside a branch.
    ELSE IF (b) count.setName("cnt");

    EXPECT_EQ(count.getName(), "cnt");
    EXPECT_EQ(OutputPins(count).getNode()->getName(), "cnt");
    EXPECT_EQ(reg(a).readPort().node->getName(), "a");
    EXPECT_EQ((a & b).getName(), "");

    std::set<std::string> names;
    for (const auto& node : bench.design.getCircuit().getNodes())
        names.insert(node->getName());
    // A set, so it does not matter how many nodes share a name, but an unexpected one fails the
    // test. The ELSE contributes not_a, the IF nested in it nested_condition_b, and the register
    // the names that start with cnt.
    EXPECT_EQ(names,
              (std::set<std::string>{"", "a", "b", "not_a", "nested_condition_b", "cnt", "cntreset", "cntdelayed_1"}));
}

} // namespace
} // namespace tsvl::test
