/*
 * Exercises memories and their ports on small circuits made with GraphBuilder, most of them
 * simulated by HookEvaluator and compared as bit text in which X stands for an undefined bit. The
 * order in which ports are created is part of each circuit: it forms the chain that decides which
 * writes a read already sees. Where a test follows a write, it samples the reads before the clock
 * edge and looks at the stored content after it. The later tests query the nodes directly for
 * delays, port lists, power-on state, address width and settings taken from the group tree.
 */
#include "support/Errors.h"
#include "tsvl/hlim/SignalDelay.h"
#include "tsvl/hlim/support/GraphBuilder.h"
#include "tsvl/hlim/support/HookEvaluator.h"
#include "tsvl/hlim/supportNodes/Node_MemPort.h"
#include "tsvl/hlim/supportNodes/Node_Memory.h"
#include "tsvl/state/support/StateText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace tsvl::test {
namespace {

using namespace hlim;
using utils::DesignError;
using utils::InternalError;

Node_MemPort* portOf(NodePort readData) {
    return nodeCast<Node_MemPort>(readData.node);
}

/// The inputs of one write port.
struct Access {
    const char* address = "00";
    const char* data = "00";
    // Off by default, so empty braces in the table below stand for a write that changes nothing.
    char writeEnable = '0';
    char enable = '1';
};

// Two writes stand between two reads of a memory of three words, word 0 last in the text.
TEST(MemoryPort, ForwardsAndStoresWritesInTheOrderOfTheChain) {
    // The content 100100 holds 10, 01 and 00 in words 2, 1 and 0. Writing 11 to word 1 gives
    // 101100. An undefined enable spoils just the addressed word (10XX00), unless the other enable
    // is 0. An undefined address spoils all words, even those it could not match, but a nearer
    // write with a known address defines its word again (XXXX10). Address 11 lies past the last
    // word: reads give XX, while the write lands in word 0 (100111).
    const struct {
        // Created in this order, so `nearer` wins where both write the same word: 11 and then 10
        // to word 1 leave 10.
        Access farther, nearer;
        const char* readAddress;
        const char* expected; ///< The first read, the last read, and the content after the edge.
    } cases[] = {
        {{}, {}, "01", "01 01 100100"},
        {{"01", "11", '1'}, {}, "01", "01 11 101100"},
        {{"01", "11", '1'}, {"10", "00", '1'}, "10", "10 00 001100"},
        {{"01", "11", '1'}, {"01", "10", '1'}, "01", "01 10 101000"},
        {{"01", "11", '1', '0'}, {}, "01", "01 01 100100"},
        {{"01", "11", 'X'}, {}, "01", "01 XX 10XX00"},
        {{"01", "11", '1', 'X'}, {}, "01", "01 XX 10XX00"},
        {{"01", "11", '0', 'X'}, {}, "01", "01 01 100100"},
        {{"X1", "11", '1'}, {}, "00", "00 XX XXXXXX"},
        {{"X1", "11", '1'}, {"00", "10", '1'}, "00", "00 10 XXXX10"},
        {{"00", "10", '1'}, {"X1", "11", '1'}, "00", "00 XX XXXXXX"},
        {{"X1", "11", '0'}, {}, "0X", "XX XX 100100"},
        {{"11", "11", '1'}, {}, "11", "XX XX 100111"},
    };
    for (const auto& c : cases) {
        GraphBuilder g;
        Clock* clock = g.clock();
        Node_Memory* memory = g.memory(stateFromText("100100"));
        // Stands before both writes in the chain and therefore shows the old content, whatever
        // they do.
        const NodePort first = g.readPort(memory, clock, g.constant(c.readAddress), 2);
        for (const Access& write : {c.farther, c.nearer})
            g.writePort(memory, clock, g.constant(write.address), g.constant(write.data),
                        g.constantBit(write.writeEnable), g.constantBit(write.enable));
        const NodePort last = g.readPort(memory, clock, g.constant(c.readAddress), 2);

        HookEvaluator hooks(g.circuit);
        // Has to happen before the edge, because the last read must get the writes by forwarding
        // and not from the stored content.
        const std::string reads = hooks.getText(first) + ' ' + hooks.getText(last);
        hooks.clockEdge();
        // `c` is a reference into the array, which is what makes the pointer difference the row
        // number.
        EXPECT_EQ(reads + ' ' + stateToText(hooks.getInternalState(memory, 0)), c.expected) << "case " << &c - cases;
    }
}

// Plays random accesses against a std::map that serves as the model of the memory. A word missing
// from the map has not been written yet and must read as X.
TEST(MemoryPort, BehavesLikeAnArrayAtAnyWordWidth) {
    // The fixed seed repeats the same accesses on each run.
    std::mt19937 random(1);
    const auto randomBits = [&](size_t count, std::string_view alphabet) {
        std::string bits(count, '0');
        std::ranges::generate(bits, [&] { return alphabet[random() % alphabet.size()]; });
        return bits;
    };
    for (const size_t width : {1, 7, 64, 65, 136}) {
        GraphBuilder g;
        Clock* clock = g.clock();
        Node_Memory* memory = g.memory(sim::BitVectorState(8 * width));
        const NodePort writeAddress = g.input(3), data = g.input(width), readAddress = g.input(3),
                       enable = g.inputBit();
        // Without a write enable the port writes in every cycle.
        g.writePort(memory, clock, writeAddress, data);
        const NodePort read = g.readPort(memory, clock, readAddress, width, enable);

        HookEvaluator hooks(g.circuit);
        // Returns the bits it applied, so that the pin and the model are fed from the same draw.
        const auto drive = [&](NodePort pin, std::string bits) {
            hooks.setInput(pin.node, stateFromText(bits));
            return bits;
        };
        std::map<std::string, std::string> words;
        for (int cycle = 0; cycle < 100; ++cycle) {
            // The model is updated before the lookup below, since the read port follows the write
            // port and must see a write of the same cycle.
            words[drive(writeAddress, randomBits(3, "01"))] = drive(data, randomBits(width, "01X"));
            const auto word = words.find(drive(readAddress, randomBits(3, "01")));
            // The pin is driven in the first operand, so short-circuiting cannot skip it. Four of
            // six draws enable the read; both 0 and X must give an undefined word.
            const bool known = drive(enable, randomBits(1, "11110X")) == "1" && word != words.end();
            hooks.evaluate();
            ASSERT_EQ(hooks.getText(read), known ? word->second : std::string(width, 'X'));
            hooks.clockEdge();
        }
    }
}

TEST(MemoryPort, NeedsNoAddressOnlyForASingleWord) {
    // Builds read, write, read around one memory with two-bit words; `makeAddress` is called anew
    // for each of the three ports.
    const auto run = [](const char* content, const std::function<NodePort(GraphBuilder&)>& makeAddress) {
        GraphBuilder g;
        Clock* clock = g.clock();
        Node_Memory* memory = g.memory(stateFromText(content));
        const NodePort before = g.readPort(memory, clock, makeAddress(g), 2);
        g.writePort(memory, clock, makeAddress(g), g.constant("10"));
        const NodePort after = g.readPort(memory, clock, makeAddress(g), 2);

        HookEvaluator hooks(g.circuit);
        const std::string reads = hooks.getText(before) + ' ' + hooks.getText(after);
        hooks.clockEdge();
        return reads + ' ' + stateToText(hooks.getInternalState(memory, 0));
    };
    const auto none = [](GraphBuilder&) { return NodePort{}; };
    EXPECT_EQ(run("01", none), "01 10 10");
    EXPECT_EQ(run("01", [](GraphBuilder& g) { return g.input(0); }), "01 10 10");
    EXPECT_EQ(run("01", [](GraphBuilder& g) { return g.undriven({ConnectionType::BITVEC, 0}); }), "01 10 10");
    // Two words need one address bit. Without it both reads are undefined, and the write may have
    // hit either word, so the whole content is lost.
    EXPECT_EQ(run("0101", none), "XX XX XXXX");
    EXPECT_EQ(run("0101", [](GraphBuilder& g) { return g.undriven({ConnectionType::BITVEC, 1}); }), "XX XX XXXX");
}

TEST(MemoryPort, RefusesWiringThatItCannotSimulate) {
    GraphBuilder g;
    Clock* clock = g.clock();
    Node_Memory* memory = g.memory(sim::BitVectorState(256));
    Node_MemPort* write = g.writePort(memory, clock, g.input(4), g.input(16));
    // 256 bits make 32 words of 8 bits and thus five address bits, against 16 words and four bits
    // for the write port.
    const NodePort read = g.readPort(memory, clock, g.constant(0, 5), 8);
    g.output(read);

    EXPECT_ERROR(DesignError, "0 bits wide", Node_MemPort(0));
    EXPECT_ERROR(InternalError, "Address bus has wrong number of bits!", portOf(read)->connectAddress(g.input(6)));
    EXPECT_ERROR(InternalError, "mix read and write ports", portOf(read)->connectWrData(g.input(8)));
    EXPECT_ERROR(InternalError, "Mixed width memory ports", HookEvaluator(g.circuit));

    // With the order between ports given up, the 16-bit write and the 8-bit read may share the
    // memory.
    memory->setNoConflicts();
    EXPECT_NO_THROW(HookEvaluator{g.circuit});
    // Connecting 15 bits to the 16-bit port goes through; the mismatch is reported when the
    // evaluator is built.
    write->connectWrData(g.input(15));
    EXPECT_ERROR(InternalError, "reads 16 bits of its input wrData", HookEvaluator(g.circuit));
}

TEST(MemoryPort, DelayGrowsWithTheLinesOfAllPorts) {
    GraphBuilder g;
    Clock* clock = g.clock();
    Node_Memory* table = g.memory(sim::BitVectorState(4));
    const NodePort address = g.readPort(table, clock, g.input(1), 2);
    Node_Memory* memory = g.memory(sim::BitVectorState(32));
    g.writePort(memory, clock, g.input(2), g.input(8), g.inputBit());
    const NodePort read = g.readPort(memory, clock, address, 8, g.inputBit());

    SignalDelay delays;
    delays.compute(Subnet::all(g.circuit));
    // One address line costs 0.8 on top of a fixed 6.
    EXPECT_FLOAT_EQ(delays.getDelay(address)[1], 6.8f);
    // The lines of both ports add up: 2 address, 8 data and 1 enable for the write, 2 address and
    // 1 enable for the read. These 14 lines give 11.2, plus 6, plus the 6.8 at which the address
    // arrives: 24 in all.
    EXPECT_FLOAT_EQ(delays.getDelay(read)[7], 6.8f + 0.8f * (2 + 8 + 1 + 2 + 1) + 6);
    EXPECT_EQ(address.node->estimateSignalDelayCriticalInput(delays, 0, 0), CriticalInput{});
    // This address comes late, through `table`, whereas the one of the first read comes straight
    // from a pin and yields no critical input.
    EXPECT_EQ(read.node->estimateSignalDelayCriticalInput(delays, 0, 0), (CriticalInput{2, 0}));
}

TEST(Memory, KeepsTrackOfItsPorts) {
    GraphBuilder g;
    Clock* clock = g.clock();
    Node_Memory* memory = g.memory(sim::BitVectorState(64));
    Node_MemPort* first = portOf(g.readPort(memory, clock, g.input(3), 8));
    EXPECT_TRUE(memory->isROM());
    Node_MemPort* write = g.writePort(memory, clock, g.input(2), g.input(16));
    Node_MemPort* last = portOf(g.readPort(memory, clock, g.input(1), 32));

    EXPECT_FALSE(memory->isROM());
    // The 64 bits are seen as 8 words of 8, 4 words of 16 and 2 words of 32 bits, so the widest
    // port and the deepest one differ.
    EXPECT_EQ(memory->getMaxPortWidth(), 32u);
    EXPECT_EQ(memory->getMaxDepth(), 8u);
    EXPECT_EQ(memory->getLastPort(), last);
    EXPECT_TRUE(first->isOrderedBefore(last));
    EXPECT_FALSE(first->isOrderedAfter(last));

    first->disconnectMemory();
    EXPECT_EQ(memory->getMinPortWidth(), 16u);
    ASSERT_EQ(memory->getNumInputPorts(), 3u);
    // The last port has moved into the gap, so the order of the inputs says nothing about the
    // order of the chain.
    EXPECT_EQ(memory->getDriver(1).node, last);
    EXPECT_EQ(memory->getDriver(2).node, write);

    memory->setNoConflicts();
    // Connecting after the order was given up must not start a new chain.
    first->connectMemory(memory);
    for (const Node_MemPort* port : {first, write, last})
        EXPECT_EQ(port->getPrecedingPort(), nullptr);
}

TEST(Memory, PowerOnStateIsPaddedAndNotSharedForWriting) {
    Node_Memory memory;
    memory.setPowerOnState(stateFromText("1111"));
    const auto clone = memory.cloneUnconnected();
    Node_Memory& copy = *nodeCast<Node_Memory>(clone.get());

    // The clone has to get bits of its own here; the original must stay at four.
    copy.editPowerOnState().resize(5);
    EXPECT_EQ(stateToText(memory.getPowerOnState()), "1111");
    // Keeps the size of four and fills the upper bits with X, unlike setPowerOnState, which sets
    // the size too.
    memory.assignPowerOnState(stateFromText("01"));
    EXPECT_EQ(stateToText(memory.getPowerOnState()), "XX01");
    EXPECT_EQ(stateToText(copy.getPowerOnState()), "X1111");
    EXPECT_EQ(copy.getSize(), 5u);
    EXPECT_ERROR(DesignError, "does not fit into memory!", memory.assignPowerOnState(copy.getPowerOnState()));

    // Far more than could be allocated.
    memory.setUndefinedPowerOnState(size_t{1} << 50);
    EXPECT_FALSE(memory.hasDefinedPowerOnState());
    // Cloning must carry the size over without creating the bits.
    EXPECT_EQ(nodeCast<Node_Memory>(memory.cloneUnconnected().get())->getSize(), size_t{1} << 50);
}

TEST(Memory, InitializationAddressFollowsTheSizeUntilItIsUsed) {
    GraphBuilder g;
    auto* memory = g.create<Node_Memory>();
    const NodePort address{memory, Node_Memory::Outputs::INITIALIZATION_ADDR};
    memory->setInitializationNetworkDataWidth(32);
    memory->setUndefinedPowerOnState(1024);
    // 1024 bits in words of 32 make 32 words, hence 5 address bits; 2048 bits make 64 words and 6.
    EXPECT_EQ(getOutputWidth(address), 5u);
    memory->setPowerOnState(sim::BitVectorState(2048));
    EXPECT_EQ(getOutputWidth(address), 6u);
    // A word wider than the memory would leave zero words to address.
    EXPECT_ERROR(InternalError, "v > 0", memory->setInitializationNetworkDataWidth(4096));

    // From here on the address has a reader, so its width is fixed. The refused resize must leave
    // the old size in place.
    g.signal(address);
    EXPECT_ERROR(InternalError, "already attached!", memory->setUndefinedPowerOnState(64));
    EXPECT_EQ(memory->getSize(), 2048u);
}

TEST(Memory, TakesItsSettingsFromItsGroup) {
    NodeGroup::setConfigTree(utils::YamlConfigTree::fromText(R"(
        good0: {prefix: table_a, attributes: {ram_style: block}}
        empty0: {prefix: ""}
        bad0: {prefix: "../x"})"));
    GraphBuilder g;
    const auto load = [&](const char* groupName) {
        g.group = g.circuit.getRootNodeGroup()->addChildNodeGroup(NodeGroup::AREA);
        g.group->setName(groupName);
        auto* memory = g.create<Node_Memory>();
        memory->setName("unchanged");
        memory->loadConfig();
        return memory;
    };

    EXPECT_EQ(load("other")->getName(), "unchanged");
    // An empty prefix is a setting and clears the name, while a missing entry keeps it.
    EXPECT_EQ(load("empty")->getName(), "");
    EXPECT_ERROR(std::runtime_error, "'bad0/prefix' (line 4) must be a VHDL basic identifier", load("bad"));
    // Loaded last, because `g.group` must still be this memory's group when its properties are
    // read below.
    Node_Memory* memory = load("good");
    EXPECT_EQ(memory->getName(), "table_a");
    EXPECT_EQ(memory->getAttribs().userDefinedVendorAttributes["all"]["ram_style"].value, "\"block\"");

    memory->setType(Node_Memory::MemType::MEDIUM, 2);
    // Names no latency, so the 2 from the call before must survive.
    memory->setType(Node_Memory::MemType::LARGE);
    EXPECT_EQ(memory->getRequiredReadLatency(), 2u);
    EXPECT_EQ(g.group->getProperties()["readLatency"].as<uint64_t>(), 2u);
    NodeGroup::clearConfigTree();
}

} // namespace
} // namespace tsvl::test
