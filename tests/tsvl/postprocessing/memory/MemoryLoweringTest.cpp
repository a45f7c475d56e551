/*
 * Puts memories into small designs, lowers them with postprocess and compares the defined output
 * bits with those of the design as built. A table of shapes, each a function that adds ports to a
 * given memory, is run over several latencies, word counts and memory types, and after each
 * lowering the memory groups are checked for the structure expected of them. Further tests drive
 * the hazard logic builder without a memory, count the cycles in which a reset fills the words,
 * and check the pins and model of external memories and the messages for designs that cannot be
 * built.
 */
#include "support/Errors.h"
#include "support/Files.h"
#include "tsvl/hlim/coreNodes/Node_Pin.h"
#include "tsvl/hlim/coreNodes/Node_Register.h"
#include "tsvl/hlim/supportNodes/Node_MemPort.h"
#include "tsvl/hlim/supportNodes/Node_Memory.h"
#include "tsvl/postprocessing/MemoryGroup.h"
#include "tsvl/postprocessing/RegisterRetiming.h"
#include "tsvl/postprocessing/memory/MemoryDetection.h"
#include "tsvl/postprocessing/memory/ReadModifyWriteHazardLogicBuilder.h"
#include "tsvl/postprocessing/support/RandomTraffic.h"
#include "tsvl/simulation/support/ProcessRunner.h"
#include "tsvl/state/support/StateText.h"

#include <gmock/gmock.h>

#include <bitset>

namespace tsvl::test {
namespace {

using namespace hlim;
using MemType = Node_Memory::MemType;
using ResetType = RegisterAttributes::ResetType;

constexpr size_t WIDTH = 6;
constexpr size_t CYCLES = 400;

/// A memory in a group of its own, and shorthands for designs around it. So few words make most accesses collide.
struct Ram {
    ClockedGraph& g;
    size_t latency;
    size_t addressWidth;
    Node_Memory* memory;

    // The memory is created through the member g, so g has to stay declared before it. The address
    // width is the logarithm rounded up: 3 words take 2 bits, and a single word takes none, which
    // makes each access hit it.
    Ram(ClockedGraph& graph, size_t readLatency, size_t numWords = 4, MemType type = MemType::DONT_CARE)
        : g(graph), latency(readLatency), addressWidth(utils::Log2C(numWords)),
          memory(g.memory(sim::BitVectorState(numWords * WIDTH))) {
        NodeGroup* group = g.group->addChildNodeGroup(NodeGroup::ENTITY);
        group->setName("ram");
        memory->moveToGroup(group);
        memory->setType(type, latency);
    }

    /// Word `i` is `i` times 5 plus 3.
    void fillPowerOnState() const {
        // The text starts with the highest bit, so each word goes in front of the ones before it.
        // Two words give 001000 and then 000011, which is 8 above 3.
        std::string bits;
        for (size_t word = 0; word < memory->getSize() / WIDTH; ++word)
            bits.insert(0, std::bitset<WIDTH>(word * 5 + 3).to_string());
        memory->setPowerOnState(stateFromText(bits));
    }

    // Each call adds new pins, so two calls give independent addresses. A design that reads and
    // writes the same word has to keep the port and use it twice.
    [[nodiscard]] NodePort address() const { return g.input(addressWidth); }
    /// Set in three cycles of four, and clear during reset, when the pins are undefined.
    [[nodiscard]] NodePort enable() const {
        return g.reg(g.clk, g.logic(Node_Logic::OR, g.inputBit(), g.inputBit()), g.constantBit('0'));
    }
    /// Now and then a fresh value, which gives undefined words a start.
    [[nodiscard]] NodePort modified(NodePort word) const {
        // A 0 selects the first entry, so in one cycle of four the operand goes in alone; a sum
        // with an undefined word would stay undefined.
        const NodePort operand = g.input(WIDTH);
        return g.mux(enable(), {operand, g.arithmetic(Node_Arithmetic::ADD, word, operand)});
    }

    // Ports take effect within a cycle in the order in which they are added: a read sees the
    // writes added before it, and the old word where a write is added after it.
    NodePort read(NodePort at, NodePort when = {}) const { return g.readPort(memory, nullptr, at, WIDTH, when); }
    Node_MemPort* write(NodePort at, NodePort data, NodePort when = {}) const {
        return g.writePort(memory, g.clk, at, data, when, when);
    }
    void writeAtRandom() const { write(address(), g.input(WIDTH), enable()); }
    // Adds as many movable registers as the memory has read latency. Lowering pulls them back to
    // the read port, where they become its latency registers, and it fails when there are too few.
    void show(NodePort value) const { g.output(g.movable(value, latency)); }
};

// Reads and writes the same word in one cycle. Once the read takes several cycles the write comes
// later as well, and reads of that word in between need the new data forwarded to them.
void readModifyWrite(const Ram& ram) {
    const NodePort address = ram.address();
    const NodePort word = ram.read(address);
    ram.write(address, ram.modified(word), ram.enable());
    ram.show(word);
}

void threeOrderedWrites(const Ram& ram) {
    const NodePort word = ram.read(ram.address());
    ram.write(ram.address(), ram.modified(word), ram.enable());
    ram.write(ram.address(), ram.g.input(WIDTH));
    ram.writeAtRandom();
    ram.show(word);
}

void readsBetweenWrites(const Ram& ram) {
    ram.writeAtRandom();
    ram.writeAtRandom();
    const NodePort first = ram.read(ram.address());
    const NodePort second = ram.read(ram.address());
    ram.write(ram.address(), ram.modified(ram.g.logic(Node_Logic::XOR, first, second)), ram.enable());
    ram.show(first);
    ram.show(second);
    ram.show(ram.read(ram.address()));
}

struct Shape {
    const char* name;
    void (*build)(const Ram&);
    bool canBeExternal;
};

const Shape SHAPES[] = {
    {"read, modify, write", readModifyWrite, true},
    {"write elsewhere, without enable, and show only computed values",
     [](const Ram& ram) {
         const NodePort next = ram.modified(ram.read(ram.address()));
         ram.write(ram.address(), next);
         ram.show(next);
     },
     true},
    {"write enable straight from a pin, so undefined at power-on",
     [](const Ram& ram) {
         const NodePort word = ram.read(ram.address());
         ram.write(ram.address(), ram.modified(word), ram.g.inputBit());
         ram.show(word);
     },
     true},
    {"write enable computed from the read data, read enable",
     [](const Ram& ram) {
         ClockedGraph& g = ram.g;
         // Keeps the highest number seen per address. While a word is undefined so is the
         // comparison, and the OR with a bit that is set in one cycle of four lets a defined
         // number in. The AND with valid keeps out cycles in which the word was not read.
         const NodePort address = ram.address(), number = g.input(WIDTH), valid = ram.enable();
         const NodePort highest = ram.read(address, valid);
         const NodePort greater = g.compare(Node_Compare::GT, number, highest);
         const NodePort store = g.logic(Node_Logic::OR, greater, g.logic(Node_Logic::NOT, ram.enable()));
         ram.write(address, number, g.logic(Node_Logic::AND, valid, store));
         ram.show(highest);
     },
     true},
    {"a queue: the read sees the write of its own cycle",
     [](const Ram& ram) {
         ram.writeAtRandom();
         ram.show(ram.read(ram.address()));
     },
     true},
    {"a register between read and write, so that the write is delayed less than the read",
     [](const Ram& ram) {
         // One register sits inside the loop and the rest behind it, so the output sees
         // max(latency, 1) in all: latency 3 gives 1 + 2, latency 0 gives 1 + 0. The write data
         // has crossed only the first.
         const NodePort word = ram.g.movable(ram.read(ram.address()));
         ram.write(ram.address(), ram.modified(word), ram.enable());
         ram.g.output(ram.g.movable(word, std::max<size_t>(ram.latency, 1) - 1));
     },
     false},
    {"read data that is written elsewhere as it is",
     [](const Ram& ram) {
         const NodePort copied = ram.read(ram.address());
         ram.show(ram.read(ram.address()));
         ram.writeAtRandom();
         ram.write(ram.address(), copied, ram.enable());
     },
     false},
    {"a read between two writes whose only reader is optimised away",
     [](const Ram& ram) {
         ram.writeAtRandom();
         const NodePort unused = ram.read(ram.address());
         ram.writeAtRandom();
         // The constant 1 selects the second entry, so the first read has no effect on the output,
         // though its port stood between the two writes when the design was built.
         ram.show(ram.g.mux(ram.g.constantBit('1'), {unused, ram.read(ram.address())}));
     },
     false},
    {"three ordered writes", threeOrderedWrites, false},
    {"reads between writes", readsBetweenWrites, false},
};

/// What the export and the vendor mappings rely on.
void expectLowered(const Circuit& circuit) {
    for (const auto& node : circuit.getNodes()) {
        const auto* memory = nodeCast<Node_Memory>(node.get());
        if (!memory)
            continue;
        const MemoryGroup* group = MemoryGroup::of(memory->getGroup());
        ASSERT_TRUE(group && group->getMemory() == memory);
        EXPECT_EQ(memory->getGroup()->getParent()->getProperties()["primitive"].as<std::string>(), "vhdl");

        // Counts the memory, its ports and their latency registers. The group must hold nothing
        // else in the end, so logic added by the lowering has to lie outside it.
        size_t members = 1 + group->getWritePorts().size();
        for (const auto& wp : group->getWritePorts())
            EXPECT_TRUE(wp.node->getPrecedingWritePorts().empty());
        for (const auto& rp : group->getReadPorts()) {
            EXPECT_FALSE(rp.node->getPrecedingPort());
            ASSERT_EQ(rp.dedicatedReadLatencyRegisters.size(), memory->getRequiredReadLatency());
            // Follows the read data through its registers. Each one must be the sole reader of the
            // step before, so nothing taps the data early, and the last one is the port's data
            // output. With latency 2 the path is read port, register, register; with latency 0 it
            // is the read port alone.
            NodePort data{rp.node, Node_MemPort::Outputs::rdData};
            for (Node_Register* reg : rp.dedicatedReadLatencyRegisters) {
                EXPECT_THAT(data.node->getDirectlyDriven(0), testing::ElementsAre(NodePort{reg, Node_Register::DATA}));
                EXPECT_EQ(reg->getFlags(), Node_Register::IS_BOUND_TO_MEMORY);
                data = {reg, 0};
            }
            EXPECT_EQ(rp.dataOutput.get(), data);
            members += 1 + rp.dedicatedReadLatencyRegisters.size();
        }
        EXPECT_EQ(memory->getGroup()->getNodes().size(), members);
    }
}

void lowerAndCheck(ClockedGraph& g) {
    postprocess(g);
    expectLowered(g.circuit);
}

TEST(MemoryLowering, KeepsTheBehaviourUnderDenseTraffic) {
    for (const Shape& shape : SHAPES)
        for (const size_t latency : {0, 1, 2, 3, 4})
            for (const size_t numWords : {1, 2, 4}) {
                SCOPED_TRACE(testing::Message() << shape.name << "; latency " << latency << ", words " << numWords);
                expectSameDefinedBits([&](ClockedGraph& g) { shape.build(Ram(g, latency, numWords)); }, lowerAndCheck,
                                      CYCLES);
            }
}

// Starts at latency 1, since an external memory with latency 0 is refused.
TEST(MemoryLowering, ExternalMemoriesKeepTheBehaviourUnderDenseTraffic) {
    for (const Shape& shape : SHAPES)
        for (const size_t latency : {1, 2, 3, 4})
            for (const size_t numWords : {1, 4}) {
                SCOPED_TRACE(testing::Message() << shape.name << "; latency " << latency << ", words " << numWords);
                if (shape.canBeExternal)
                    expectSameDefinedBits(
                        [&](ClockedGraph& g) { shape.build(Ram(g, latency, numWords, MemType::EXTERNAL)); },
                        lowerAndCheck, CYCLES);
            }
}

// Without a reset, registers that delay a write start undefined, while the memory starts with
// known words. Those words must survive the first cycles, before real write enables have passed
// through the pipeline, so a short run is enough.
TEST(MemoryLowering, DelayedWritesLeaveTheInitialContentAloneAfterReset) {
    for (const Shape& shape : SHAPES)
        for (const size_t latency : {1, 2, 3, 5}) {
            SCOPED_TRACE(testing::Message() << shape.name << "; latency " << latency);
            const auto design = [&](ClockedGraph& g) {
                g.clk->getRegAttribs().resetType = ResetType::NONE;
                const Ram ram(g, latency);
                ram.fillPowerOnState();
                shape.build(ram);
            };
            expectSameDefinedBits(design, lowerAndCheck, 40, /*seed=*/latency);
        }
}

TEST(MemoryLowering, ReadDataKeepsItsResetValueBehindTheHazardLogic) {
    for (const size_t latency : {1, 3}) {
        const auto design = [&](ClockedGraph& g) {
            const Ram ram(g, latency, /*numWords=*/1);
            ram.fillPowerOnState();
            const NodePort word = ram.read(ram.address());
            ram.write(ram.address(), ram.modified(word), ram.enable());
            // The reset value equals what the only word holds at power-on, 0 * 5 + 3 = 3, so the
            // registers and the memory agree at the start.
            g.output(g.movable(word, latency, g.constant(3, WIDTH)));
        };
        expectSameDefinedBits(design, lowerAndCheck, 40);
    }
}

TEST(MemoryLowering, AResetValueInAnEarlyLatencyRegisterPassesTheHazardLogic) {
    const auto design = [](ClockedGraph& g) {
        const Ram ram(g, 2);
        g.output(g.reg(g.clk, g.reg(g.clk, ram.read(ram.address()), g.constant(3, WIDTH))));
        readModifyWrite(ram);
    };
    expectSameDefinedBits(design, lowerAndCheck, 100);
}

/// A maximum kept in two slices, pipelined the way the core is: input registers move forward to the comparisons.
TEST(MemoryLowering, LowersChainedMemoriesAfterForwardRetiming) {
    for (const MemType type : {MemType::DONT_CARE, MemType::EXTERNAL})
        for (const std::array<size_t, 2> latencies : {std::array<size_t, 2>{1, 1}, {2, 1}, {1, 3}, {4, 2}}) {
            SCOPED_TRACE(testing::Message() << int(type) << "; latencies " << latencies[0] << ", " << latencies[1]);
            std::vector<NodePort> points;
            const auto design = [&](ClockedGraph& g) {
                // The list of points below asks for one move per cycle of latency, so the commands
                // carry the sum in movable registers: latencies 1 and 3 take 4, behind one fixed
                // register at the pin.
                const size_t stages = latencies[0] + latencies[1];
                const auto command = [&](NodePort in, NodePort reset = {}) {
                    return g.movable(g.reg(g.clk, in, reset), stages, reset);
                };
                const NodePort valid = command(g.inputBit(), g.constantBit('0'));
                // The 2-bit command is 0 in about a quarter of the cycles, which stores the slice
                // whatever the memory holds and so replaces undefined words.
                const NodePort set = g.compare(Node_Compare::EQ, command(g.input(2)), g.constant(0, 2));
                const NodePort address = command(g.input(1));
                // Before the first slice the numbers count as equal and not greater. The first
                // slice weighs most: new 2, 1 against stored 2, 0 is equal in the first slice and
                // greater in the second, so greater ends as 1.
                NodePort equal = g.constantBit('1'), greater = g.constantBit('0');
                points.clear();
                for (const size_t latency : latencies) {
                    const Ram ram(g, latency, 2, type);
                    const NodePort slice = g.concat({command(g.input(2)), g.constant(0, WIDTH - 2)});
                    const NodePort stored = ram.read(address);
                    greater = g.logic(Node_Logic::OR, greater,
                                      g.logic(Node_Logic::AND, equal, g.compare(Node_Compare::GT, slice, stored)));
                    equal = g.logic(Node_Logic::AND, equal, g.compare(Node_Compare::EQ, slice, stored));
                    ram.write(address, slice, g.logic(Node_Logic::AND, valid, g.logic(Node_Logic::OR, set, greater)));
                    // Goes in front, so the later memory is retimed first, each as often as its
                    // latency: latencies 2 and 1 give the second memory's point once, then the
                    // first memory's point twice.
                    points.insert(points.begin(), latency, greater);
                    g.output(stored);
                }
                g.output(greater);
            };
            const auto pipeline = [&](ClockedGraph& g) {
                Subnet area = Subnet::all(g.circuit);
                for (const NodePort point : points)
                    retimeForward(g.circuit, area, point, {.lockNewRegistersBehindOutput = true});
                lowerAndCheck(g);
            };
            expectSameDefinedBits(design, pipeline, CYCLES);
        }
}

// Both calls have to be repeatable: the second lookup finds the group that exists, and lowering a
// lowered memory adds no nodes.
TEST(MemoryLowering, TheStepsChangeNothingWhenRunAgain) {
    ClockedGraph g;
    const Ram ram(g, 2);
    ram.fillPowerOnState();
    readsBetweenWrites(ram);
    MemoryGroup* group = getOrCreateMemoryGroup(g.circuit, ram.memory);
    group->runLoweringSteps(g.circuit);
    const size_t numNodes = g.circuit.getNodes().size();

    EXPECT_EQ(getOrCreateMemoryGroup(g.circuit, ram.memory), group);
    group->runLoweringSteps(g.circuit);
    EXPECT_EQ(g.circuit.getNodes().size(), numNodes);
}

/// The simulator reads the old word anyway, but a vendor's memory does so only where the order asks for it.
TEST(MemoryLowering, IsFreeOfConflictsUnlessAReadNeedsTheOldWord) {
    // The letters are ports in the order they are added. In wr the read wants the new word, which
    // logic can supply; in rw it wants the old one.
    for (const auto& [ports, noConflicts] : {std::pair{"wr", true}, {"wwrr", true}, {"rw", false}, {"wrw", false}}) {
        ClockedGraph g;
        const Ram ram(g, 1);
        for (const char port : std::string_view(ports))
            port == 'w' ? ram.writeAtRandom() : ram.show(ram.read(ram.address()));
        lowerAndCheck(g);
        EXPECT_EQ(ram.memory->hasNoConflicts(), noConflicts) << ports;
    }
}

TEST(HazardLogic, ForwardsOnlyTheWordsThatAMaskEnables) {
    // No memory: the read data stays 0, and the writes of both ports hit the address read.
    ClockedGraph g;
    const NodePort address = g.constant(0, 1);
    const NodePort readData = g.constant(0, 4);
    const Node_Pin* out = g.output(readData);
    ReadModifyWriteHazardLogicBuilder builder(g.circuit, g.clk, g.group);
    builder.addReadPort({address, readData, 1});
    // A bit of the mask 10 covers two data bits, so 1111 turns 0000 into 1100. The second port
    // comes later and wins: its mask 0101 lets bits 2 and 0 through, and its data 0011 sets them
    // to 0 and 1, which makes 1001.
    builder.addWritePort({address, {}, g.constant("10"), g.constant("1111"), 1});
    builder.addWritePort({address, {}, g.constant("0101"), g.constant("0011"), 1});
    builder.build(/*useRingBuffer=*/false);

    runProcess(g.circuit, [&]() -> SimProcess {
        co_await sim::WaitClock(g.clk);
        EXPECT_EQ(stateToText(sim::SigHandle(out->getDriver(0)).eval()), "1001");
    });
}

// Builds the same pins in the same order for each variant and drives them with the same seed, so
// the traces can be compared line by line.
TEST(HazardLogic, ForwardsTheSameWithAndWithoutRingBuffersAndRetiming) {
    const auto hazardLogic = [](bool useRingBuffer, bool retimeLastStage) {
        ClockedGraph g;
        const NodePort readData = g.input(WIDTH);
        g.output(readData);
        ReadModifyWriteHazardLogicBuilder builder(g.circuit, g.clk, g.group, retimeLastStage);
        builder.addReadPort({g.input(2), readData, 4});
        for (const size_t delay : {3, 2})
            builder.addWritePort({g.input(2), g.inputBit(), {}, g.input(WIDTH), delay});
        builder.build(useRingBuffer);
        const std::vector<std::string> trace = runRandomTraffic(g, 100, /*seed=*/1);
        // The read port has latency 4, and the first four lines are left out so that the pipeline
        // has filled. The check for X below shows that the rest is defined, so equal traces do not
        // come from undefined values.
        return std::vector(trace.begin() + 4, trace.end());
    };
    const std::vector<std::string> expected = hazardLogic(false, false);
    EXPECT_THAT(expected, testing::Each(testing::Not(testing::HasSubstr("X"))));
    EXPECT_EQ(hazardLogic(false, true), expected);
    EXPECT_EQ(hazardLogic(true, false), expected);
    EXPECT_EQ(hazardLogic(true, true), expected);
}

TEST(MemoryResetInitialization, WritesEveryWordDuringReset) {
    struct Case {
        size_t numWords;
        bool fromNetwork;
        ResetType resetType;
        RegisterAttributes::Active active;
        size_t resetCycles;
        size_t resetAskedElsewhere = 0;
    };
    using enum RegisterAttributes::Active;
    using enum RegisterAttributes::ResetType;
    // A reset takes one cycle per word, one more when the content does not come from a network and
    // one more when the reset is asynchronous: 8 words give 8 + 1 + 1 = 10 in the second case. The
    // last case asks for 9 elsewhere where 5 + 1 = 6 would do, and the larger number stays.
    const Case cases[] = {
        {8, false, SYNCHRONOUS, HIGH, 9}, {8, false, ASYNCHRONOUS, LOW, 10},   {8, true, SYNCHRONOUS, LOW, 8},
        {8, true, ASYNCHRONOUS, HIGH, 9}, {1, false, SYNCHRONOUS, HIGH, 2},    {1, true, SYNCHRONOUS, HIGH, 1},
        {5, false, SYNCHRONOUS, HIGH, 6}, {5, false, SYNCHRONOUS, HIGH, 9, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << &c - cases);
        Node_Memory* memory = nullptr;
        const auto design = [&](ClockedGraph& g) {
            g.clk->getRegAttribs().resetType = c.resetType;
            g.clk->getRegAttribs().resetActive = c.active;
            g.clk->setMinResetCycles(c.resetAskedElsewhere);
            const Ram ram(g, 2, c.numWords);
            memory = ram.memory;
            ram.fillPowerOnState();
            if (c.fromNetwork) {
                memory->setInitializationNetworkDataWidth(WIDTH);
                // The network computes the same word as the power-on state, index * 5 + 3. The
                // zero bits widen the index to 6 bits, so the product is not cut off at the
                // address width.
                const NodePort index = g.concat(
                    {{memory, Node_Memory::Outputs::INITIALIZATION_ADDR}, g.constant(0, WIDTH - ram.addressWidth)});
                const NodePort product = g.arithmetic(Node_Arithmetic::MUL, index, g.constant(5, WIDTH));
                memory->connectInput(Node_Memory::Inputs::INITIALIZATION_DATA,
                                     g.arithmetic(Node_Arithmetic::ADD, product, g.constant(3, WIDTH)));
            }
            // With 5 words a 3-bit address could reach 7, so the remainder keeps it below 5: 7
            // becomes 2.
            const NodePort address = std::has_single_bit(c.numWords)
                                         ? ram.address()
                                         : g.arithmetic(Node_Arithmetic::REM, ram.address(), g.constant(c.numWords, 3));
            const NodePort word = ram.read(address);
            ram.write(address, g.arithmetic(Node_Arithmetic::ADD, word, g.input(WIDTH)), ram.enable());
            ram.show(word);
        };
        const auto lowerAndForgetContent = [&](ClockedGraph& g) {
            lowerAndCheck(g);
            // Without its power-on state the memory gets its words only from the writes during
            // reset, so a word left out would show in the comparison. The pointer belongs to the
            // graph that was built last, which has to be the one lowered.
            memory->setUndefinedPowerOnState(memory->getSize());
            EXPECT_EQ(g.clk->getMinResetCycles(), c.resetCycles);
        };
        expectSameDefinedBits(design, lowerAndForgetContent, 100);
    }
}

// A write without an enable happens in each cycle, and using its port to fill the words during
// reset must not change that afterwards.
TEST(MemoryResetInitialization, APortWithoutEnableKeepsWritingAfterReset) {
    const auto design = [](ClockedGraph& g) {
        const Ram ram(g, 0);
        ram.fillPowerOnState();
        ram.show(ram.read(ram.address()));
        ram.write(ram.address(), g.input(WIDTH));
    };
    expectSameDefinedBits(design, lowerAndCheck, 100);
}

TEST(ExternalMemory, DescribesItsPinsUnderUniqueNames) {
    ClockedGraph g;
    // Differs from a pin name of the first memory only in case, which counts as taken. That memory
    // moves on to ram_rd_address_2 and the second one to ram_rd_address_3, while the second one's
    // other pins get a 2, since they met only one rival.
    g.inputBit("RAM_rd_address");
    const Ram first(g, 1, 4, MemType::EXTERNAL);
    const Ram second(g, 1, 4, MemType::EXTERNAL);
    for (const Ram* ram : {&first, &second}) {
        ram->memory->setName("ram");
        readModifyWrite(*ram);
    }
    // Its second port's pins are numbered 2, as they would be anyway.
    const Ram rom(g, 1, 4, MemType::EXTERNAL);
    rom.memory->setName("rom");
    rom.show(rom.read(rom.address()));
    rom.show(rom.read(rom.address()));
    testing::internal::CaptureStdout();
    postprocess(g);
    // The first memory loses only the address pin's name.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Warning: The external memory \"ram\" in /ram0 does not get the pin names that its name \"ram\" asks "
              "for, as other pins have them or differ from them only in case. Its pins are ram_rd_address_2 to "
              "ram_wr_write.\n"
              "Warning: The external memory \"ram\" in /ram1 does not get the pin names that its name \"ram\" asks "
              "for, as other pins have them or differ from them only in case. Its pins are ram_rd_address_3 to "
              "ram_wr_write_2.\n");

    const NodeGroup* enclosing = g.circuit.getRootNodeGroup()->findChild("ram1");
    EXPECT_EQ(enclosing->getProperties()["primitive"].as<std::string>(), "io-pins");
    std::map<std::string, std::string> properties;
    for (const auto& [key, value] : enclosing->findChild("physical_memory0")->getProperties().children())
        properties[key] = value.as<std::string>();
    properties.erase("name");
    EXPECT_EQ(properties, (std::map<std::string, std::string>{{"numPorts", "2"},
                                                              {"crossPortReadDuringWrite", "DONT_CARE"},
                                                              {"port_0_pinName_addr", "ram_rd_address_3"},
                                                              {"port_0_width_addr", "2"},
                                                              {"port_0_has_readEnable", "false"},
                                                              {"port_0_pinName_readData", "ram_rd_readdata_2"},
                                                              {"port_0_width_readData", "6"},
                                                              {"port_1_pinName_addr", "ram_wr_address_2"},
                                                              {"port_1_width_addr", "2"},
                                                              {"port_1_pinName_writeData", "ram_wr_writedata_2"},
                                                              {"port_1_width_writeData", "6"},
                                                              {"port_1_has_writeEnable", "true"},
                                                              {"port_1_pinName_writeEnable", "ram_wr_write_2"}}));
}

TEST(ExternalMemory, TheModelGivesUndefinedDataWhereARealMemoryPromisesNothing) {
    // Each row is one cycle. Reading the address being written gives X in cycles 0 and 2, and
    // cycle 3 reads back the 2. Cycle 4 writes nothing and reads address 3, past the three words.
    // The X as enable in cycle 5 spoils word 0 but not word 1, as cycles 6 and 7 show. Cycle 8
    // writes to address 3, which wipes the whole memory, so word 1 reads X in cycle 9.
    struct Cycle {
        const char *write, *writeAddress, *readAddress, *dataRead;
    };
    // The data written is the number of the cycle.
    const Cycle cycles[] = {
        {"1", "00", "00", "XXXXXX"}, {"1", "01", "00", "000000"}, {"1", "01", "01", "XXXXXX"},
        {"0", "01", "01", "000010"}, {"0", "XX", "11", "XXXXXX"}, {"X", "00", "0X", "XXXXXX"},
        {"0", "00", "00", "XXXXXX"}, {"0", "00", "01", "000010"}, {"1", "11", "10", "XXXXXX"},
        {"0", "00", "01", "XXXXXX"},
    };
    ClockedGraph g;
    const Ram ram(g, 1, /*numWords=*/3, MemType::EXTERNAL);
    ram.memory->setNoConflicts();
    const NodePort write = g.inputBit(), writeAddress = ram.address(), data = g.input(WIDTH), address = ram.address();
    ram.write(writeAddress, data, write);
    ram.show(ram.read(address));
    postprocess(g);

    testing::internal::CaptureStdout();
    runProcess(g.circuit, [&]() -> SimProcess {
        for (const Cycle& cycle : cycles) {
            const uint64_t number = &cycle - cycles;
            sim::SigHandle{write} = stateFromText(cycle.write);
            sim::SigHandle{writeAddress} = stateFromText(cycle.writeAddress);
            sim::SigHandle{data} = number;
            sim::SigHandle{address} = stateFromText(cycle.readAddress);
            // The inputs set above are taken at this edge, and with latency 1 the output then
            // shows the read of the same cycle.
            co_await sim::WaitClock(g.clk);
            co_await sim::WaitFor(0);
            EXPECT_EQ(stateToText(sim::SigHandle(g.outputs[0]->getDriver(0)).eval()), cycle.dataRead) << number;
        }
    });
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Writing undefined data\n"
              "Warning: Nuking external memory with write enabled (or undefined) and undefined address.\n");
}

TEST(MemoryLowering, RefusesWhatCannotBeBuilt) {
    const std::pair<const char*, void (*)(ClockedGraph&)> refusals[] = {
        {"Design failed: false Hint: All write ports to a memory must have the same clock!",
         [](ClockedGraph& g) {
             const Ram ram(g, 0);
             readModifyWrite(ram);
             ram.write(ram.address(), g.input(WIDTH))->setClock(g.clock());
         }},
        {"Memory can not become LUTRAM because it has too many read ports.",
         [](ClockedGraph& g) { readsBetweenWrites(Ram(g, 0, 4, MemType::SMALL)); }},
        {"Memory can not become LUTRAM because it has too many write ports.",
         [](ClockedGraph& g) { threeOrderedWrites(Ram(g, 0, 4, MemType::SMALL)); }},
        {"Memory can not become BRAM because a read port is missing it's data register.",
         [](ClockedGraph& g) { readModifyWrite(Ram(g, 0, 4, MemType::MEDIUM)); }},
        {"An error occured attempting to retime backward",
         [](ClockedGraph& g) {
             // Latency 2 with one register behind the read: there is no second one to pull back.
             const Ram ram(g, 2);
             g.output(g.movable(ram.read(ram.address())));
         }},
        {"Retiming does not bring a register any closer",
         [](ClockedGraph& g) {
             // One read's data is the address of the other, so the path needs one register per
             // read, and show adds a single one.
             const Ram ram(g, 1);
             ram.show(ram.read(g.slice(ram.read(ram.address()), 0, 2)));
         }},
        {"its read data registers can not have an enable",
         [](ClockedGraph& g) {
             const Ram ram(g, 1);
             g.output(g.movable(ram.read(ram.address()), 1, {}, g.inputBit()));
             readModifyWrite(ram);
         }},
        {"its read data registers can not have an enable or another clock",
         [](ClockedGraph& g) {
             const Ram ram(g, 1);
             g.output(g.reg(g.clock(), ram.read(ram.address())));
             readModifyWrite(ram);
         }},
        {"are driving a memory that is initialized during reset",
         [](ClockedGraph& g) {
             // The register behind the read of initialized would have to move back across that
             // memory to reach ram, which its filling during reset rules out.
             const Ram initialized(g, 0);
             const Ram ram(g, 1);
             initialized.fillPowerOnState();
             ram.show(initialized.read(g.slice(ram.read(ram.address()), 0, 2)));
             initialized.writeAtRandom();
         }},
        {"The memory \"flags\" in /ram0 has an initialization network, but no write port",
         [](ClockedGraph& g) {
             const Ram ram(g, 0);
             ram.memory->setName("flags");
             ram.memory->connectInput(Node_Memory::Inputs::INITIALIZATION_DATA, g.constant(0, WIDTH));
             ram.show(ram.read(ram.address()));
         }},
        {"its clock has no reset and does not initialize memories",
         [](ClockedGraph& g) {
             // With neither a reset nor initial memory content from the clock's settings, nothing
             // could put the power-on words in place.
             g.clk->getRegAttribs().resetType = ResetType::NONE;
             g.clk->getRegAttribs().initializeMemory = false;
             const Ram ram(g, 0);
             ram.fillPowerOnState();
             readModifyWrite(ram);
         }},
        {"No power on state for external memory possible!",
         [](ClockedGraph& g) {
             const Ram ram(g, 1, 4, MemType::EXTERNAL);
             ram.fillPowerOnState();
             readModifyWrite(ram);
         }},
        {"Hint: An EXTERNAL memory needs a \"readLatency\" of 1 or more, and the memory in /ram0 has 0",
         [](ClockedGraph& g) { readModifyWrite(Ram(g, 0, 4, MemType::EXTERNAL)); }},
        {"The external memory in /ram0 has no clock",
         [](ClockedGraph& g) {
             // A memory that is only read, with latency 0, has no write port and no latency
             // register to take a clock from.
             const Ram ram(g, 0, 4, MemType::EXTERNAL);
             ram.show(ram.read(ram.address()));
         }},
    };
    // Failed retimings can leave drawings in the working directory, so the test runs in a
    // temporary one.
    const TempWorkingDir directory;
    for (const auto& [text, design] : refusals) {
        ClockedGraph g;
        design(g);
        EXPECT_ERROR(std::exception, text, postprocess(g));
    }
}

} // namespace
} // namespace tsvl::test
