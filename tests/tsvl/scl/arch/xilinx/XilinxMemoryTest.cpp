/*
 * Maps memories to Xilinx LUT RAM and block RAM, and checks both the choice of primitives and
 * their behaviour. Each row of MAPPINGS goes through MemoryDesign, listPrimitives sums up the
 * external nodes of the circuit, and a GHDL replay on vendor models compares the exported VHDL
 * with the simulation. The remaining tests cover a deliberately altered collision mode, a block
 * without writes, attributes on read registers and shapes that end in an error.
 */
#include "support/Errors.h"
#include "tsvl/hlim/supportNodes/Node_Attributes.h"
#include "tsvl/hlim/supportNodes/Node_External.h"
#include "tsvl/scl/support/MemoryDesign.h"
#include "tsvl/scl/support/VendorModels.h"
#include "tsvl/utils/Exceptions.h"

namespace tsvl::test {
namespace {

using enum MemoryShape::Access;
using enum MemoryShape::Content;
using enum MemoryShape::Registers;

// With the vendor alone memories go to LUT RAM, even 600 words of 2 bits. Block RAM has to be
// switched on by the composition.
const std::string LUT_RAM = "vendor: xilinx";
const std::string BLOCK_RAM = "vendor: xilinx, custom_composition: {BlockramUltrascale: true}";

/// Such as "1 RAMB18E2/4, 2 RAMB36E2/9": block RAMs come with their port width.
std::string listPrimitives(const MemoryDesign& design) {
    // The map sorts by name, so the text does not depend on the order of the nodes. Primitives
    // without READ_WIDTH_A, such as the LUT RAMs, appear without a width.
    std::map<std::string, size_t> counts;
    for (const hlim::Node_External* primitive : design.primitives()) {
        const auto& generics = primitive->getGenericParameters();
        const auto width = generics.find("READ_WIDTH_A");
        ++counts[primitive->getName() + (width == generics.end() ? "" : '/' + width->second)];
    }
    std::string text;
    for (const auto& [name, count] : counts)
        text += (text.empty() ? "" : ", ") + std::to_string(count) + ' ' + name;
    return text;
}

// One row of the table: the target and shape to build, and the exact text that listPrimitives must
// return for them.
struct Mapping {
    const char* name;
    std::string target;
    MemoryShape shape;
    std::string primitives;
};

// A RAM64M8 gives 7 bits, so 18 bits take three. 600 words need three RAM256X1D for each bit, so 2
// bits take six. In Block4096x20 two RAMB36E2 of 9 bits cover 18, and a RAMB18E2 of 4 bits takes
// the last 2. Depth is filled in the same way: Block32769x2 keeps 32768 words in two RAMB36E2, one
// for each bit, and the last word in a RAMB18E2.
const Mapping MAPPINGS[] = {
    {"Lut2x18", LUT_RAM, {2, 18, READ_FIRST, ZEROS}, "3 RAM64M8"},
    {"Lut16x7", LUT_RAM, {16, 7, WRITE_FIRST}, "7 RAM256X1D"},
    {"Lut32x7", LUT_RAM, {32, 7, READ_FIRST, ZEROS}, "1 RAM64M8"},
    {"Lut64x8", LUT_RAM, {64, 8, READ_MODIFY_WRITE, RANDOM}, "2 RAM64M8"},
    {"Lut100x1", LUT_RAM, {100, 1, UNORDERED}, "1 RAM256X1D"},
    {"Lut257x1", LUT_RAM, {.words = 257, .width = 1, .hasWriteEnable = false}, "1 RAM256X1D, 1 RAM64M8"},
    {"Lut600x2", LUT_RAM, {600, 2, READ_FIRST, UNDEFINED, "readLatency: 3"}, "6 RAM256X1D"},
    {"Block100x20", BLOCK_RAM, {100, 20, READ_MODIFY_WRITE, RANDOM}, "1 RAMB18E2/36"},
    {"Block512x36", BLOCK_RAM, {512, 36, WRITE_FIRST}, "1 RAMB18E2/36"},
    {"Block512x72", BLOCK_RAM, {512, 72}, "1 RAMB36E2/72"},
    {"Block1024x54", BLOCK_RAM, {1024, 54, UNORDERED}, "1 RAMB18E2/18, 1 RAMB36E2/36"},
    {"Block2048x27", BLOCK_RAM, {2048, 27, READ_FIRST, UNDEFINED, "readLatency: 3"}, "1 RAMB18E2/9, 1 RAMB36E2/18"},
    {"Block4096x20", BLOCK_RAM, {4096, 20}, "1 RAMB18E2/4, 2 RAMB36E2/9"},
    {"Block8192x6",
     BLOCK_RAM,
     {.words = 8192, .width = 6, .hasWriteEnable = false, .hasReadEnable = true},
     "1 RAMB18E2/2, 1 RAMB36E2/4"},
    {"Block16384x3", BLOCK_RAM, {16384, 3}, "1 RAMB18E2/1, 1 RAMB36E2/2"},
    {"Block32769x2", BLOCK_RAM, {32769, 2}, "1 RAMB18E2/36, 2 RAMB36E2/1"},
    {"Block40000x1", BLOCK_RAM, {40000, 1}, "1 RAMB18E2/2, 1 RAMB36E2/1"},
    {"Block60000x2", BLOCK_RAM, {.words = 60000, .width = 2, .hasReadEnable = true}, "4 RAMB36E2/1"},
    // At this latency the writes in flight wait in a ring buffer, which is a small memory.
    {"BlockWithRingBuffer",
     ALL_XILINX_KINDS,
     {512, 5, READ_MODIFY_WRITE, ZEROS, "readLatency: 4"},
     "1 RAM64M8, 1 RAMB18E2/36"},
};

void PrintTo(const Mapping& mapping, std::ostream* stream) {
    *stream << mapping.name;
}

// Has no state of its own; it just binds the table rows to the test below.
class XilinxMapping : public testing::TestWithParam<Mapping> {};

TEST_P(XilinxMapping, BehavesOnThePrimitivesAsItSimulates) {
    MemoryDesign design(GetParam().target, GetParam().shape);
    EXPECT_EQ(listPrimitives(design), GetParam().primitives);

    const GhdlReplay replay(design.getCircuit(), onVendorModels(design.traffic()));
    // The instances in the exported text must add up to the external nodes in the circuit. A
    // primitive that the export drops, or one of another type, breaks the sum.
    EXPECT_EQ(countInstances(replay.designText(), "RAM64M8") + countInstances(replay.designText(), "RAM256X1D") +
                  countInstances(replay.designText(), "RAMB18E2") + countInstances(replay.designText(), "RAMB36E2"),
              design.primitives().size());
    EXPECT_TRUE(replay.passes());
}

INSTANTIATE_TEST_SUITE_P(, XilinxMapping, testing::ValuesIn(MAPPINGS), testing::PrintToStringParamName());

TEST(XilinxMemory, AReplayShowsAWrongCollisionMode) {
    MemoryDesign design(BLOCK_RAM, {512, 8, READ_FIRST});
    const GhdlReplay replay(design.getCircuit(), onVendorModels(design.traffic()));
    // The change shows only in cycles that read and write the same word. The traffic draws both
    // addresses from 11 words here, so this happens about once in 11 cycles.
    replay.tamper(R"("READ_FIRST")", R"("NO_CHANGE")");
    EXPECT_TRUE(replay.catchesFault());
}

TEST(XilinxMemory, ABlockThatIsNeverWrittenIsLegalVhdl) {
    MemoryDesign design(BLOCK_RAM, {512, 72, ROM});
    EXPECT_EQ(listPrimitives(design), "1 RAMB36E2/72");
    // No write ever gives the outputs a known value, so the replay is told to expect no checks.
    // What remains to be shown is that the VHDL is accepted and runs.
    EXPECT_TRUE(GhdlReplay(design.getCircuit(), onVendorModels({.expectChecks = false})).passes());
}

TEST(XilinxMemory, KeepsTheLaterReadRegistersFromBeingMerged) {
    for (const std::string& target : {LUT_RAM, BLOCK_RAM}) {
        // A single bit at a latency of 3 passes three read registers. The count below wants
        // merging forbidden on two of them, which leaves one register without the attribute.
        MemoryDesign design(target, {.width = 1, .settings = "readLatency: 3"});
        size_t kept = 0;
        for (const auto& node : design.getCircuit().getNodes())
            if (const auto* attributes = hlim::nodeCast<hlim::Node_Attributes>(node.get()))
                kept += attributes->getAttribs().allowMerging == false;
        EXPECT_EQ(kept, 2) << target;
    }
}

TEST(XilinxMemory, StopsAtWhatItCannotBuild) {
    // These shapes stop with an internal error instead of falling back to generic VHDL with a
    // warning. 100 bits or 40000 words are more than one primitive holds, so those rows check that
    // the conditions on the read registers also apply where a memory is split.
    const std::pair<MemoryShape, std::string> cases[] = {
        {{.readRegisters = WITH_RESET_VALUE}, "!reg->hasResetValue()"},
        {{.readRegisters = WITH_ENABLE}, "!reg->hasEnable()"},
        {{.width = 100, .readRegisters = WITH_RESET_VALUE}, "!reg->hasResetValue()"},
        {{.words = 40000, .width = 1, .readRegisters = WITH_ENABLE}, "!reg->hasEnable()"},
        {{.clock = "clock_edge: falling"}, "Clock->getTriggerEvent() == hlim::Clock::TriggerEvent::RISING"},
    };
    for (const std::string& target : {LUT_RAM, BLOCK_RAM})
        for (const auto& [shape, message] : cases)
            EXPECT_ERROR(utils::InternalError, message, MemoryDesign(target, shape)) << target;

    // LUT RAM needs a write port, so a ROM stops as well. Asking for the type MEDIUM fails
    // earlier, in the choice of a memory, because this target has none to offer.
    EXPECT_ERROR(utils::InternalError, "hasWritePort", MemoryDesign(LUT_RAM, {.access = ROM}));
    EXPECT_ERROR(utils::DesignError, "No suitable memory", MemoryDesign(LUT_RAM, {.settings = "type: MEDIUM"}));
}

} // namespace
} // namespace tsvl::test
