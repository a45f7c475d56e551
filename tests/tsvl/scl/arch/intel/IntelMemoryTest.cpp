/*
 * Builds memories for the Intel block kinds and checks that each becomes the expected altsyncram
 * and altdpram instances, or stays generic with a warning that says why. A shape goes through
 * MemoryDesign, and a GHDL replay then compares the exported VHDL, run on vendor models, with the
 * simulation. Tampering with that VHDL shows that the replay notices faults. The IntelPrimitives
 * tests leave the mapping out and set up the two primitives directly.
 */
#include "support/Errors.h"
#include "tsvl/frontend/Constant.h"
#include "tsvl/scl/arch/intel/ALTDPRAM.h"
#include "tsvl/scl/arch/intel/ALTSYNCRAM.h"
#include "tsvl/scl/support/MemoryDesign.h"
#include "tsvl/scl/support/VendorModels.h"
#include "tsvl/utils/Exceptions.h"

#include <gmock/gmock.h>

namespace tsvl::test {
namespace {

using namespace scl::arch::intel;
using enum MemoryShape::Access;
using enum MemoryShape::Content;
using enum MemoryShape::Registers;
using testing::ElementsAre;
using testing::HasSubstr;

/// "name=value " for each generic, in the order of the export.
std::string genericsOf(const hlim::Node_External& primitive) {
    // The space after each value marks its end, so a search for "numwords_a=853 " does not match a
    // longer number.
    std::string text;
    for (const auto& [name, value] : primitive.getGenericParameters())
        text += name + '=' + value + ' ';
    return text;
}

// One row of the replay test. The kind is both requested through the settings and expected back,
// in the memory's property and in the ram_block_type generic.
struct Mapped {
    const char* name;
    std::string kind;
    MemoryShape shape;
    // Expected altdpram instances in the whole design, so a small helper memory beside a block RAM
    // counts too.
    size_t mlabs = 0;

    // PrintToStringParamName makes the test names from this, so the names have to be unique and
    // consist of letters, digits or underscores.
    friend void PrintTo(const Mapped& mapped, std::ostream* stream) { *stream << mapped.name; }
};

class IntelMemoryReplay : public testing::TestWithParam<Mapped> {};

TEST_P(IntelMemoryReplay, BehavesLikeTheGenericMemory) {
    const auto& [name, kind, shape, mlabs] = GetParam();
    MemoryDesign design(ALL_INTEL_KINDS, onKind(kind, shape));
    // Ends the test if the memory went elsewhere, since the instance counts below would say
    // nothing about this kind.
    ASSERT_EQ(design.property("primitive"), kind);

    const GhdlReplay replay(design.getCircuit(), onVendorModels(design.traffic()));
    const std::string vhdl = replay.designText();
    // An MLAB memory uses altdpram alone. The other kinds need exactly one altsyncram, whatever
    // the width or depth in the table.
    EXPECT_EQ(countInstances(vhdl, "altsyncram"), kind == "MLAB" ? 0 : 1);
    EXPECT_EQ(countInstances(vhdl, "altdpram"), mlabs);
    EXPECT_THAT(vhdl, HasSubstr("ram_block_type => \"" + kind + '"'));
    // Only the ROM that feeds the reset logic stays generic.
    EXPECT_EQ(vhdl.find("mem_type") != std::string::npos, shape.content == RANDOM);

    // The model knows no eSRAM, so that kind's wiring is replayed on another block.
    if (kind == "eSRAM")
        replay.tamper("\"eSRAM\"", "\"M20K\"");
    EXPECT_TRUE(replay.passes());
}

// The last number is the altdpram count: 1 for the MLAB rows and 0 by default for the block RAMs.
// Two block RAM rows have 1 as well, because their read-modify-write needs an extra small memory.
// At a readLatency of 4 M20K needs it, at 2 it does not.
const Mapped MAPPED[] = {
    {"MlabReadFirst", "MLAB", {.words = 64}, 1},
    {"MlabWriteFirst", "MLAB", {.words = 2, .width = 1, .access = WRITE_FIRST}, 1},
    {"MlabModify", "MLAB", {.access = READ_MODIFY_WRITE, .content = ZEROS}, 1},
    {"MlabWithoutWriteEnable", "MLAB", {.hasWriteEnable = false, .hasReadEnable = true}, 1},
    {"MlabContent", "MLAB", {.width = 70, .content = RANDOM}, 1},
    {"M9kOddDepth", "M9K", {.words = 257, .width = 1}},
    {"M9kContent", "M9K", {.words = 20, .content = RANDOM, .clock = "reset_type: asynchronous, reset_active: low"}},
    {"M20kReadFirst", "M20K", {.words = 4096, .width = 20, .settings = "readLatency: 3"}},
    {"M20kWriteFirst", "M20K", {.words = 512, .width = 72, .access = WRITE_FIRST, .settings = "readLatency: 2"}},
    {"M20kUnordered", "M20K", {.words = 40000, .width = 1, .access = UNORDERED}},
    {"M20kModify", "M20K", {.access = READ_MODIFY_WRITE, .content = ZEROS, .settings = "readLatency: 2"}},
    {"M20kRingBuffer", "M20K", {.access = READ_MODIFY_WRITE, .content = ZEROS, .settings = "readLatency: 4"}, 1},
    {"EsramUnordered", "eSRAM", {.access = UNORDERED}},
    {"EsramModify", "eSRAM", {.access = READ_MODIFY_WRITE, .content = ZEROS, .clock = "initialize_memories: false"}, 1},
};

INSTANTIATE_TEST_SUITE_P(Kinds, IntelMemoryReplay, testing::ValuesIn(MAPPED), testing::PrintToStringParamName());

TEST(IntelMemory, TheReplayCatchesAWrongCollisionModeAndLatency) {
    // Each row alters one generic in the exported text: the result of a read that meets a write,
    // or a register that adds a cycle. If the replay still passed, the passes in the test above
    // would prove little.
    for (const auto& [kind, from, to] :
         {std::tuple{"M20K", "mixed_ports => \"OLD_DATA\"", "mixed_ports => \"DONT_CARE\""},
          std::tuple{"M20K", "outdata_reg_b => \"UNREGISTERED\"", "outdata_reg_b => \"CLOCK0\""},
          std::tuple{"MLAB", "RDADDRESS_REG => \"UNREGISTERED\"", "RDADDRESS_REG => \"OUTCLOCK\""}}) {
        MemoryDesign design(ALL_INTEL_KINDS, onKind(kind, {}));
        const GhdlReplay replay(design.getCircuit(), onVendorModels(design.traffic()));
        replay.tamper(from, to);
        EXPECT_TRUE(replay.catchesFault()) << to;
    }
}

/// What the warning of a declined `kind` says after "cannot be built from M20K blocks", or "(none)" if none is given.
std::string whyDeclined(const MemoryDesign& design, const std::string& kind) {
    // The reason is what stands between the two fixed parts. From "... blocks, as it holds a
    // single word, and is left to the synthesis tool" it cuts ", as it holds a single word". An
    // empty result therefore means a warning without a reason, while "(none)" means that no
    // warning matched.
    const std::string from = " cannot be built from " + kind + " blocks";
    const std::string end = ", and is left to the synthesis tool";
    for (const std::string& warning : design.warnings())
        if (const size_t begin = warning.find(from); begin != std::string::npos && warning.ends_with(end))
            return warning.substr(begin + from.size(), warning.size() - begin - from.size() - end.size());
    return "(none)";
}

// Begins with a space because it follows the word "blocks" directly in the warning.
const std::string NOT_RISING = " on a clock that is not active on the rising edge alone";

TEST(IntelMemory, AnotherEdgeOrSpecialRegistersStayGenericAndSayWhy) {
    // The rows use UNORDERED because eSRAM declines READ_FIRST by itself, so another access could
    // hide the cause that is tested here.
    const std::tuple<const char*, MemoryShape, std::string> cases[] = {
        {"falling edge", {.access = UNORDERED, .clock = "clock_edge: falling"}, NOT_RISING},
        {"both edges", {.access = UNORDERED, .clock = "clock_edge: rising_and_falling"}, NOT_RISING},
        // The edge is named before the registers, whichever the loop of them meets first.
        {"reset value on a falling edge",
         {.access = UNORDERED, .clock = "clock_edge: falling", .readRegisters = WITH_RESET_VALUE},
         NOT_RISING},
        {"reset value", {.access = UNORDERED, .readRegisters = WITH_RESET_VALUE}, ""},
        {"enable", {.access = UNORDERED, .readRegisters = WITH_ENABLE}, ""},
        {"other clock", {.access = UNORDERED, .readRegisters = ON_OTHER_CLOCK}, ""},
    };
    for (const char* kind : {"MLAB", "M9K", "M20K", "eSRAM"})
        for (const auto& [name, shape, reason] : cases) {
            const MemoryDesign design(ALL_INTEL_KINDS, onKind(kind, shape));
            // The property "vhdl" marks a memory that stays generic. The circuit must then hold no
            // external node, so a kind that declines may not leave part of a mapping behind.
            EXPECT_EQ(design.property("primitive"), "vhdl") << kind << ", " << name;
            EXPECT_TRUE(design.primitives().empty()) << kind << ", " << name;
            EXPECT_EQ(whyDeclined(design, kind), reason) << kind << ", " << name;
        }
}

TEST(IntelMemory, EachKindHasLimitsOfItsOwn) {
    // Each row gives the kind asked for, the shape, the primitive property that must result and
    // the reason in the warning. A mapped kind has "(none)". The single word on a falling edge
    // gets the reason about the word, so that check also comes before the one on the edge.
    const std::tuple<const char*, MemoryShape, const char*, std::string> cases[] = {
        {"MLAB", {.settings = "readLatency: 2"}, "vhdl", ""},
        // The latency declines it before the edge is looked at.
        {"MLAB", {.settings = "readLatency: 2", .clock = "clock_edge: falling"}, "vhdl", ""},
        {"MLAB", {.access = ROM}, "MLAB", "(none)"},
        {"M20K", {.access = ROM}, "M20K", "(none)"},
        {"M20K", {.words = 1}, "vhdl", ", as it holds a single word"},
        {"M20K", {.words = 1, .clock = "clock_edge: falling"}, "vhdl", ", as it holds a single word"},
        {"M20K", {.readPorts = 2}, "vhdl", ""},
        {"eSRAM", {.access = ROM}, "vhdl", ""},
        {"eSRAM", {.access = READ_FIRST}, "vhdl", ""},
        {"eSRAM", {.access = UNORDERED, .content = ZEROS}, "vhdl", ""},
    };
    for (const auto& [kind, shape, primitive, reason] : cases) {
        const MemoryDesign design(ALL_INTEL_KINDS, onKind(kind, shape));
        EXPECT_EQ(design.property("primitive"), primitive) << kind << ", access " << shape.access;
        EXPECT_EQ(whyDeclined(design, kind), reason) << kind << ", access " << shape.access;
    }

    // No kind is forced here, and the outcome is an error rather than a warning that leaves the
    // memory generic. A ROM has no write address, so there the read address is the one that fails.
    EXPECT_ERROR(utils::DesignError, "WR-Address input bvec to ALTDPRAM", MemoryDesign(ALL_INTEL_KINDS, {.words = 48}));
    EXPECT_ERROR(utils::DesignError, "RD-Address input bvec to ALTDPRAM",
                 MemoryDesign(ALL_INTEL_KINDS, {.words = 48, .access = ROM}));
}

TEST(IntelMemory, AMemoryThatIsDeclinedAfterRetimingStillWorks) {
    MemoryDesign design(ALL_INTEL_KINDS, onKind("M20K", {.access = READ_MODIFY_WRITE,
                                                         .content = ZEROS,
                                                         .settings = "readLatency: 3",
                                                         .clock = "clock_edge: falling"}));
    EXPECT_TRUE(design.primitives().empty());
    // Nothing was mapped, so the replay takes the plain traffic without the vendor models. Latency
    // 3 with a read-modify-write makes sure that the read registers and the feedback still agree
    // on the generic memory.
    EXPECT_TRUE(GhdlReplay(design.getCircuit(), design.traffic()).passes());
}

TEST(IntelMemory, AConfiguredFamilyStaysInsideItsStringLiteral) {
    const auto genericsFor = [](const std::string& family) {
        const MemoryDesign design("vendor: intel, custom_composition: {MLAB: true}, family: " + family, {});
        return genericsOf(*design.primitives().at(0));
    };
    // YAML takes the single-quoted text as it stands, so the family is a", x => "b with two quotes
    // inside. VHDL writes a quote within a string as two, which keeps the whole text one value;
    // left single, the first would end the string and the rest would read as another generic.
    EXPECT_THAT(genericsFor("'a\", x => \"b'"), HasSubstr("intended_device_family=\"a\"\", x => \"\"b\" "));
    // Between double quotes YAML turns \n into a real line break. A VHDL string literal cannot
    // hold one, and doubling does not help as it does for quotes, so the family is refused.
    EXPECT_ERROR(utils::DesignError, "control characters", genericsFor("\"a\\nb\""));
}

TEST(IntelPrimitives, EachClearHasOneDriver) {
    const DesignScope design;
    auto* blockRam = DesignScope::createNode<ALTSYNCRAM>(20480);
    // Port A runs on clock0 and clears only its output, through aclr0, so its address clear stays
    // "NONE". The option dualClock moves port B to clock1, and its address clear goes to aclr1.
    blockRam->setupPortA(24, {.inputRegs = true, .outReset = true});
    blockRam->setupPortB(8, {.outputRegs = true, .dualClock = true, .resetAddr = true});
    EXPECT_THAT(blockRam->getClockPortNames(), ElementsAre("clock0", "clock1"));
    EXPECT_THAT(blockRam->getResetPortNames(), ElementsAre("aclr0", "aclr1"));
    // The block has 20480 bits, and 20480 / 24 = 853.3, so port A gets 853 whole words.
    for (const char* generic : {"numwords_a=853 ", "outdata_aclr_a=\"CLEAR0\"", "address_aclr_a=\"NONE\"",
                                "address_aclr_b=\"CLEAR1\"", "outdata_reg_b=\"CLOCK1\""})
        EXPECT_THAT(genericsOf(*blockRam), HasSubstr(generic));
    // The set-up of port A already ties aclr0 to a reset, so a signal connected by hand would be a
    // second driver.
    EXPECT_ERROR(utils::DesignError, "aclr0", blockRam->connectInput(ALTSYNCRAM::IN_ACLR_0, Bit('0')));

    auto* mlab = DesignScope::createNode<ALTDPRAM>(16, 64);
    mlab->setupWritePort({.inputRegs = true, .resetData = true});
    mlab->setupReadPort({.outReset = true});
    // The clear of the write data and that of the output share the one aclr. The second clock and
    // reset keep their places with empty names.
    EXPECT_THAT(mlab->getClockPortNames(), ElementsAre("inclock", ""));
    EXPECT_THAT(mlab->getResetPortNames(), ElementsAre("aclr", ""));
    // The clone has to carry the full set-up. The cast to a reference throws if the clone is not
    // an ALTDPRAM, so a wrong type fails the test too.
    EXPECT_EQ(genericsOf(dynamic_cast<const ALTDPRAM&>(*mlab->cloneUnconnected())), genericsOf(*mlab));
}

TEST(IntelPrimitives, RefuseSignalsThatDoNotFit) {
    const DesignScope design;
    // Eight bits fit neither the 16 nor the 64 that the ALTDPRAM is made with, nor port A of the
    // block RAM, which has not been given a width at this point. Its first bit serves where a
    // single bit is wanted.
    const BVec byte = constBVec(0, 8_b);
    auto* blockRam = DesignScope::createNode<ALTSYNCRAM>(1024);
    auto* mlab = DesignScope::createNode<ALTDPRAM>(16, 64);
    using utils::DesignError;
    EXPECT_ERROR(DesignError, "bvec.size() == sizeA", blockRam->connectInput(ALTSYNCRAM::IN_DATA_A, byte));
    EXPECT_ERROR(DesignError, "bvec to bit input of ALTSYNCRAM!", blockRam->connectInput(ALTSYNCRAM::IN_WREN_A, byte));
    EXPECT_ERROR(DesignError, "bit to bvec input of ALTDPRAM!", mlab->connectInput(ALTDPRAM::IN_DATA, byte[0]));
    EXPECT_ERROR(DesignError, "bvec.size() == m_width", mlab->connectInput(ALTDPRAM::IN_DATA, byte));
    // Port A must have input registers, and an empty set-up does not ask for them. The call stands
    // last because the data check above needs a port that has not been set up.
    EXPECT_ERROR(utils::InternalError, "portSetup.inputRegs", blockRam->setupPortA(8, {}));
}

} // namespace
} // namespace tsvl::test
