/*
 * Checks that structs, arrays, vectors and tuples can be handled like one signal: visited, packed
 * to bits and back, named, copied in shape and registered. Most tests use a struct that mixes
 * signals with plain settings, which shows that settings are visited and copied but add no bits.
 * The last two simulate registers whose inputs are assigned only after the registers exist.
 */
#include "support/Errors.h"
#include "tsvl/frontend/GraphTools.h"
#include "tsvl/frontend/Pack.h"
#include "tsvl/frontend/support/TestBench.h"

#include <gmock/gmock.h>

namespace tsvl::test {

// The order in the macro's list sets the order of walking and packing. As filled by makeBeat, the
// signals take 1 + 4 + 2 = 7 bits.
struct Beat {
    Bit valid;
    BVec data;
    std::array<Bit, 2> flags;
    size_t symbolWidth = 8;
    std::vector<std::string> labels;

    TSVL_COMPOUND(valid, data, flags, symbolWidth, labels)
};

namespace {

using utils::DesignError;

Beat makeBeat() {
    return {'1', "b0110", {'0', '1'}, 4, {"ab"}};
}

std::string bitsOf(const ElementarySignal& signal) {
    return stateToText(evaluateStatically(signal));
}

// Logs one mark per callback. Plain members show up as a name without "=bit" or "=vector", since
// no elementary call follows for them.
struct WalkLog : CompoundVisitor {
    void enterStruct() override { text += '{'; }
    void enterContainer() override { text += '['; }
    void leaveCompound() override { text += '/'; }
    void enterName(std::string_view name) override { text += name; }
    void leaveName() override { text += ';'; }
    void elementary(const BVec&) override { text += "=vector"; }
    void elementary(const Bit&) override { text += "=bit"; }

    std::string text;
};

TEST(Compound, IsWalkedInTheOrderOfItsList) {
    const DesignScope design;
    const Beat beat = makeBeat();
    WalkLog log;
    visitCompound(log, beat);
    // A string is walked as a container as well, so the label "ab" appears as the nested "[0;1;/".
    EXPECT_EQ(log.text, "{valid=bit;data=vector;flags[0=bit;1=bit;/;symbolWidth;labels[0[0;1;/;/;/");
}

TEST(Compound, PacksMembersUpwardsAndArgumentsDownwards) {
    const DesignScope design;
    Beat beat = makeBeat();
    EXPECT_EQ(width(beat), 7u);
    // The first member lands in the lowest bits: flags[1], flags[0], data, valid read as 1, 0,
    // 0110, 1.
    EXPECT_EQ(bitsOf(pack(beat)), "1001101");
    EXPECT_EQ(bitsOf(pack('0', BVec("b11"), BVec("b100"))), "011100");
    // A tuple counts as one compound, so its first element goes lowest, unlike the separate
    // arguments above.
    EXPECT_EQ(bitsOf(pack(std::tie(beat.data, beat.valid))), "10110");
    EXPECT_EQ(pack(std::vector<Bit>()).size(), 0u);

    unpack("b0110010", beat);
    EXPECT_EQ(bitsOf(beat.valid), "0");
    EXPECT_EQ(bitsOf(beat.data), "1001");
    EXPECT_EQ(bitsOf(pack(beat.flags)), "01");
    EXPECT_THAT(beat.labels, testing::ElementsAre("ab"));
    EXPECT_ERROR(DesignError, "vec.getWidth() == width(compound...)", unpack("b01100101", beat));
}

TEST(Compound, NamesFollowThePath) {
    const DesignScope design;
    std::tuple<Beat, Bit> entry(makeBeat(), '0');
    auto& [beat, last] = entry;

    setName(beat, "in");
    EXPECT_EQ(beat.valid.getName(), "in_valid");
    EXPECT_EQ(beat.flags[1].getName(), "in_flags1");
    setName(beat, "");
    EXPECT_EQ(beat.data.getName(), "data");
    setName(entry, "head");
    // Tuple elements have no names, so the mangled type name stands in. The expected text is the
    // Itanium form that GCC and Clang produce.
    EXPECT_EQ(beat.data.getName(), "head_N4tsvl4test4BeatE_data");
    EXPECT_EQ(last.getName(), "head_N4tsvl3BitE");
}

TEST(Compound, ConstructFromCopiesShapeAndSettingsButNoValue) {
    const DesignScope design;
    const Beat source = makeBeat();
    Beat copy;
    copy.labels = {"longer", "list"};
    constructFrom(source, copy);
    const hlim::NodePort data = copy.data.readPort();
    // A repeated call on a matching shape must keep the existing node, which the port comparison
    // below checks.
    constructFrom(source, copy);

    EXPECT_EQ(copy.data.size(), 4u);
    EXPECT_EQ(data, copy.data.outPort());
    EXPECT_EQ(copy.symbolWidth, 4u);
    EXPECT_THAT(copy.labels, testing::ElementsAre("ab"));

    Beat misfit;
    misfit.data = 5_b;
    EXPECT_ERROR(DesignError, "!m_node", constructFrom(source, misfit));
    std::vector<Bit> two(2);
    EXPECT_ERROR(std::runtime_error, "visit compound container of unequal size",
                 constructFrom(std::vector<Bit>(3), two));
}

TEST(Compound, RegistersEverySignalWithItsResetValueAndFeedback) {
    TestBench bench;
    const InputPins in(7_b);
    Beat beat;
    beat.data = 4_b;
    beat.valid.setResetValue('1');
    beat = reg(beat);
    const OutputPins out(pack(beat));
    // Assigned after reg(), so these values are what the registers load at the next edge.
    unpack(in, beat);

    bench.start();
    bench.set(in, 0b1001100);
    EXPECT_EQ(bench.getBits(out), "XXXXXX1");
    bench.tick();
    EXPECT_EQ(bench.getBits(out), "1001100");
}

TEST(Compound, KeepsFeedbackThroughTheRegistersOfAGrowableContainer) {
    TestBench bench;
    const InputPins in(2_b);
    std::vector<Bit> bits(2);
    // Move assignment of std::vector takes over the elements of the returned vector, so the
    // registers must read their inputs from those.
    bits = reg(bits);
    const OutputPins out(pack(bits));
    unpack(in, bits);

    bench.start();
    bench.set(in, 0b10);
    bench.tick();
    EXPECT_EQ(bench.getBits(out), "10");
}

} // namespace
} // namespace tsvl::test
