/*
 * Splits a detected memory by depth or by width and checks under random traffic that the circuit
 * still gives the same defined bits. buildMemory makes the circuit, detect turns its memory into a
 * group, a split works on that group, and piecesOf reads the pieces back. Detection has to come
 * first, since the splits take a group and not a memory node. The last test hands the splits
 * arguments that do not fit and expects internal errors.
 */
#include "tsvl/scl/arch/general/MemoryTools.h"

#include "support/Errors.h"
#include "tsvl/hlim/supportNodes/Node_Memory.h"
#include "tsvl/postprocessing/MemoryGroup.h"
#include "tsvl/postprocessing/memory/MemoryDetection.h"
#include "tsvl/postprocessing/support/RandomTraffic.h"

#include <gmock/gmock.h>

#include <random>

namespace tsvl::test {
namespace {

using namespace hlim;
using namespace scl::arch;
using testing::ElementsAre;
using utils::InternalError;

// The size is the seed, so a shape has the same content whenever it is built. The byte count goes
// past the size, 12 * 20 = 240 bits giving 31 bytes, and extract cuts the surplus off.
sim::BitVectorState randomContent(size_t size) {
    std::mt19937_64 random(size);
    std::vector<uint8_t> bytes(size / 8 + 1);
    std::ranges::generate(bytes, random);
    return sim::createDefaultBitVectorState(bytes.size(), bytes.data()).extract(0, size);
}

struct Shape {
    size_t depth;
    size_t width;
    size_t latency;
    /// The latency registers get an enable, or a reset value.
    bool stalls = false;
    bool resets = false;
};

/// A memory with content, read through two ports and then written through one.
void buildMemory(ClockedGraph& g, const Shape& shape) {
    Node_Memory* memory = g.memory(randomContent(shape.depth * shape.width));
    memory->setType(Node_Memory::MemType::DONT_CARE, shape.latency);
    const auto address = [&] {
        // The 16-bit input is taken modulo the depth, so a depth that is no power of two is not
        // addressed past its end. For 300 words the remainder is at most 299 and fits the 9 bits
        // kept by the slice.
        const size_t bits = utils::Log2C(shape.depth);
        return g.slice(g.arithmetic(Node_Arithmetic::REM, g.input(16), g.constant(shape.depth, 16)), 0, bits);
    };

    // Set in three of four cycles if each input is set in half of them, so the enabled port reads
    // often but also pauses.
    const NodePort mostly = g.logic(Node_Logic::OR, g.inputBit(), g.inputBit());
    for (const NodePort readEnable : {NodePort{}, mostly}) {
        NodePort data = g.readPort(memory, g.clk, address(), shape.width, readEnable);
        for (size_t stage = 0; stage < shape.latency; ++stage)
            data = g.reg(g.clk, data, shape.resets ? g.constant(randomContent(shape.width)) : NodePort{},
                         shape.stalls ? g.inputBit() : NodePort{});
        g.output(data);
    }
    // The inputs are undefined during reset, when a write would wipe the content.
    const NodePort write = g.reg(g.clk, g.inputBit(), g.constantBit('0'));
    g.writePort(memory, g.clk, address(), g.input(shape.width), write, write);
}

NodeGroup* detect(ClockedGraph& g) {
    detectMemories(g.circuit);
    // The group is looked up by the name with index 0, which suits a circuit with a single memory.
    return g.circuit.getRootNodeGroup()->findChild("physical_memory0");
}

/// Depth and width of each.
std::vector<std::pair<size_t, size_t>> piecesOf(const NodeGroup* group) {
    std::vector<std::pair<size_t, size_t>> pieces;
    for (const auto& child : group->getChildren()) {
        const Node_Memory* memory = MemoryGroup::of(child.get())->getMemory();
        pieces.emplace_back(memory->getMaxDepth(), memory->getMaxPortWidth());
    }
    return pieces;
}

TEST(MemoryTools, ASplitByDepthKeepsContentAndTiming) {
    for (const Shape shape : {Shape{300, 5, 1}, Shape{17, 3, 0}, Shape{2, 4, 1}, Shape{16, 4, 2, /*stalls=*/true}}) {
        SCOPED_TRACE(shape.depth);
        // The split has to be at the highest address bit. Depth 300 has 9 address bits, so bit 8
        // parts it into 256 and 44 words; 17 gives 16 and a piece of one word, and 2 gives one
        // word on each side.
        const size_t splitBit = utils::Log2C(shape.depth) - 1;
        const size_t lowerDepth = size_t{1} << splitBit;
        const auto split = [&](ClockedGraph& g) {
            NodeGroup* group = detect(g);
            splitMemoryAtAddrBitWithMux(group, splitBit);
            // The group that was passed in is itself renamed and made an entity around the pieces,
            // so the pointer from detect stays in use.
            EXPECT_EQ(group->getName(), "memory_split_at_addrbit_" + std::to_string(splitBit) + "_w_mux");
            EXPECT_EQ(group->getGroupType(), NodeGroup::ENTITY);
            EXPECT_THAT(piecesOf(group), ElementsAre(std::pair(lowerDepth, shape.width),
                                                     std::pair(shape.depth - lowerDepth, shape.width)));
        };
        expectSameDefinedBits([&](ClockedGraph& g) { buildMemory(g, shape); }, split, 600);
    }
}

TEST(MemoryTools, ASplitByWidthKeepsContentTimingAndResetValues) {
    for (const Shape shape : {Shape{12, 20, 0}, Shape{12, 20, 2, /*stalls=*/true, /*resets=*/true}}) {
        SCOPED_TRACE(shape.latency);
        const auto split = [&](ClockedGraph& g) {
            NodeGroup* group = detect(g);
            splitMemoryEveryNBits(group, 7);
            EXPECT_EQ(group->getName(), "memory_split_every_7_bits");
            // 20 bits give two pieces of 7 and a rest of 6, all 12 words deep. The middle one is
            // then split at bit 3, the highest of its 4 address bits, into 8 and 4 words.
            EXPECT_THAT(piecesOf(group), ElementsAre(std::pair(12, 7), std::pair(12, 7), std::pair(12, 6)));
            // A piece must be good for another split.
            splitMemoryAtAddrBitWithMux(group->getChildren()[1].get(), 3);
        };
        expectSameDefinedBits([&](ClockedGraph& g) { buildMemory(g, shape); }, split, 200);
    }
}

TEST(MemoryTools, RefusesSplitsThatCannotBeMade) {
    ClockedGraph g;
    buildMemory(g, {12, 20, 1});
    NodeGroup* group = detect(g);

    EXPECT_ERROR(InternalError, "Not a memory group.", memoryIsSingleClock(group->getParent()));
    // Each argument is just over a limit: 12 words have bit 3 as the highest address bit, a piece
    // has to be narrower than the 20 bits, a depth cut may not pass word 12, and a column cannot
    // begin at bit 20.
    EXPECT_ERROR(InternalError, "only works if splitting on the highest", splitMemoryAtAddrBitWithMux(group, 2));
    EXPECT_ERROR(InternalError, "maxWidth < width", splitMemoryEveryNBits(group, 20));
    EXPECT_ERROR(InternalError, "depthEnd <= totalDepth", splitMemoryByDepth(group, std::array<size_t, 1>{13}));
    EXPECT_ERROR(InternalError, "widthStart < width", splitMemoryByWidth(group, std::array<size_t, 1>{20}));

    // A port of 10 bits beside those of 20 trips the check on the port widths. It is added last,
    // so that the calls above still meet a memory with one width.
    g.writePort(MemoryGroup::of(group)->getMemory(), g.clk, g.input(5), g.input(10));
    EXPECT_ERROR(InternalError, "getMinPortWidth() ==", splitMemoryEveryNBits(group, 7));
}

} // namespace
} // namespace tsvl::test
