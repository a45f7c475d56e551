/*
 * Checks how a frame stream turns its configuration into pins and ready settings, and how it
 * follows packets. The first two tests read the built circuit or the fields after setupFromConfig;
 * the last simulates inPacket beat by beat.
 */
#include "vigil/FrameStream.h"

#include "tsvl/config/ConfigTree.h"
#include "tsvl/frontend/support/TestBench.h"
#include "tsvl/hlim/coreNodes/Node_Pin.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tsvl::test {
namespace {

using vigil::FrameStream;

TEST(FrameStream, HasPinsForTheConfiguredFields) {
    // The width of empty follows from the symbols per beat: 80 bits in symbols of 16 make 5
    // symbols, which take 3 bits, and a single symbol takes none. A maxChannel of 4 takes 2 bits,
    // and each error descriptor takes one, unless a width is given explicitly.
    const std::pair<const char*, const char*> cases[] = {
        {"{}", "data:16 empty:1 "},
        {"data_width: 8", "data:8 empty:0 "},
        {"{data_width: 80, dataBitsPerSymbol: 16}", "data:80 empty:3 "},
        {"maxChannel: 1", "data:16 empty:1 channel:0 "},
        {"{maxChannel: 4, errorDescriptor: [a, b, c]}", "data:16 empty:1 error:3 channel:2 "},
        {"{channel_width: 7, errorDescriptor: [a, b], error_width: 1, userdata_width: 5}",
         "data:16 empty:1 error:1 channel:7 userdata:5 "},
    };
    for (const auto& [yaml, expected] : cases) {
        DesignScope design;
        FrameStream stream;
        stream.setupFromConfig(utils::YamlConfigTree::fromText(yaml));
        stream.pinInputs("");

        std::string vectorPins;
        // Only vector pins are listed, in node order, including those 0 bits wide.
        for (const auto& node : design.getCircuit().getNodes())
            if (node->is<hlim::Node_Pin>() && hlim::outputIsBVec({node.get(), 0}))
                vectorPins += node->getName() + ':' + std::to_string(hlim::getOutputWidth({node.get(), 0})) + ' ';
        EXPECT_EQ(vectorPins, expected) << yaml;
    }
}

TEST(FrameStream, RaisesTheReadyAllowanceToTheReadyLatency) {
    for (const bool tooLow : {false, true}) {
        const DesignScope design;
        std::ostringstream trace;
        FrameStream stream;
        utils::YamlConfigTree config =
            utils::YamlConfigTree::fromText(tooLow ? "{readyLatency: 2, readyAllowance: 1}" : "readyLatency: 2");
        // Must be set before the setup, which writes the message. A missing allowance is raised
        // silently; only one set too low is reported.
        config.setTraceStream(&trace);
        stream.setupFromConfig(config);

        EXPECT_EQ(stream.readyAllowance, 2);
        EXPECT_EQ(trace.str(), tooLow ? "FrameStream readyAllowance must be at least readyLatency.\n" : "");
    }
}

TEST(FrameStream, IsInAPacketFromItsFirstToItsLastBeat) {
    TestBench bench;
    const InputPins flags(3_b);
    const BVec bits = flags;
    FrameStream stream;
    stream.valid = bits[2];
    stream.startofpacket = bits[1];
    stream.endofpacket = bits[0];
    const OutputPin inPacket(stream.inPacket());
    bench.start();

    std::string seen;
    // The bits are valid, start and end. Start or end without valid changes nothing: 010 stays
    // outside and 001 stays inside. The last beat, 101, still counts as inside, and 111 is a whole
    // packet in one beat.
    for (const uint64_t beat : {0b010, 0b110, 0b001, 0b100, 0b101, 0b000, 0b111, 0b000}) {
        bench.set(flags, beat);
        // Read before the tick, because the answer belongs to the beat now on the pins.
        seen += bench.getBits(inPacket);
        bench.tick();
    }
    EXPECT_EQ(seen, "01111010");
}

} // namespace
} // namespace tsvl::test
