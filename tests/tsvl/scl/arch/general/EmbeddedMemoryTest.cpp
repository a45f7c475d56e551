/*
 * Builds memories of given shapes for a target and checks which primitive, type and read latency
 * the design records. The tests cover three outcomes: a kind from the catalogue is chosen, a shape
 * that no kind can hold stays generic VHDL, and a request for something the device lacks raises an
 * error.
 */
#include "support/Errors.h"
#include "tsvl/scl/support/MemoryDesign.h"
#include "tsvl/utils/Exceptions.h"

namespace tsvl::test {
namespace {

// Without family or device this is the default Cyclone 10, which has MLAB and M20K.
const std::string CYCLONE = "vendor: intel";

TEST(EmbeddedMemory, TheCatalogueChoosesKindAndLatency) {
    // 256 words still fit the small kind and 257 do not. 7 * 2048 = 14336 words of 10 bits have a
    // latency of 1, and one word more costs a second cycle. A memory_block setting outweighs the
    // type: MLAB with MEDIUM gives SMALL. With all kinds present, 8192 single bits fit an M9K and
    // 8193 move on to M20K.
    const std::tuple<std::string, MemoryShape, std::string> cases[] = {
        {CYCLONE, {.words = 256}, "MLAB SMALL 1"},
        {CYCLONE, {.words = 257}, "M20K MEDIUM 1"},
        {CYCLONE, {.words = 20000, .width = 1}, "M20K MEDIUM 1"},
        {CYCLONE, {.words = 7 * 2048, .width = 10}, "M20K MEDIUM 1"},
        {CYCLONE, {.words = 7 * 2048 + 1, .width = 10}, "M20K MEDIUM 2"},
        {CYCLONE, {.words = 16, .settings = "type: MEDIUM"}, "M20K MEDIUM 1"},
        {CYCLONE, {.words = 1024, .settings = "type: SMALL"}, "MLAB SMALL 1"},
        {CYCLONE, {.words = 8192, .settings = "memory_block: MLAB, type: MEDIUM"}, "MLAB SMALL 1"},
        {CYCLONE,
         {.access = MemoryShape::UNORDERED, .settings = "memory_block: none, type: EXTERNAL, readLatency: 2"},
         "io-pins EXTERNAL 2"},
        {ALL_INTEL_KINDS, {.words = 8192, .width = 1}, "M9K MEDIUM 1"},
        {ALL_INTEL_KINDS, {.words = 8193, .width = 1}, "M20K MEDIUM 1"},
        {ALL_INTEL_KINDS, {.words = 40000, .width = 1, .access = MemoryShape::UNORDERED}, "eSRAM LARGE 9"},
        {ALL_INTEL_KINDS, {.access = MemoryShape::UNORDERED, .settings = "memory_block: eSRAM"}, "eSRAM LARGE 9"},
    };
    for (const auto& [target, shape, expected] : cases) {
        const MemoryDesign design(target, shape);
        EXPECT_EQ(design.property("primitive") + ' ' + design.property("type") + ' ' + design.property("readLatency"),
                  expected)
            << shape.words << " words, " << shape.settings;
    }
}

TEST(EmbeddedMemory, WhatNoKindCanHoldStaysGeneric) {
    using enum MemoryShape::Access;
    const std::pair<const char*, MemoryShape> cases[] = {
        {"content without reset", {.access = UNORDERED, .content = MemoryShape::ZEROS, .clock = "reset_type: none"}},
        {"content without write port", {.access = ROM, .content = MemoryShape::RANDOM}},
        {"two clocks", {.access = UNORDERED, .readRegisters = MemoryShape::ON_OTHER_CLOCK}},
        {"two reads", {.access = UNORDERED, .readPorts = 2}},
        {"two writes", {.access = UNORDERED, .writePorts = 2}},
        {"one word", {.words = 1, .access = UNORDERED}},
    };
    for (const std::string kind : {"MLAB", "M9K", "M20K", "eSRAM", "RAM64", "RAMBxE2"})
        for (const auto& [reason, shape] : cases) {
            // Names that begin with RAM belong to Xilinx and the others to Intel, so each kind is
            // tried on a target of its own vendor.
            const MemoryDesign design(kind.starts_with("RAM") ? ALL_XILINX_KINDS : ALL_INTEL_KINDS,
                                      onKind(kind, shape));
            EXPECT_EQ(design.property("primitive"), "vhdl") << kind << ", " << reason;
            EXPECT_TRUE(design.primitives().empty()) << kind << ", " << reason;
        }
}

TEST(EmbeddedMemory, AKindThatTheDeviceLacksIsAnError) {
    // A kind asked for by name gets its own message, and names are compared with their case. The
    // last row makes no request, but an empty composition has no memory to offer.
    const std::tuple<std::string, std::string, std::string> cases[] = {
        {CYCLONE, "memory_block: M9K", "The specified memory_block M9K is unknown or not available"},
        {CYCLONE, "memory_block: m20k", "The specified memory_block m20k is unknown or not available"},
        {CYCLONE, "type: LARGE", "No suitable memory configuration could be found. Usually"},
        {"vendor: intel, custom_composition: {}", "", "No suitable memory configuration could be found. Usually"},
    };
    for (const auto& [target, settings, message] : cases)
        EXPECT_ERROR(utils::DesignError, message, MemoryDesign(target, {.settings = settings}));
}

} // namespace
} // namespace tsvl::test
