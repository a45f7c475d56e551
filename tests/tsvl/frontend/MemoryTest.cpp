/*
 * Compares memories with a plain array under random traffic, then checks how type and read latency
 * are chosen. Settings come from a config tree matched by group name, from later calls on the
 * memory, or from the technology in scope. A memory must be set up once before it is accessed, and
 * its settings are read during that setup, so the config tree has to be in place earlier. The
 * simulation tests run with and without post-processing, which must not change the visible
 * behaviour.
 */
#include "tsvl/frontend/Memory.h"

#include "support/Errors.h"
#include "tsvl/frontend/ConditionalScope.h"
#include "tsvl/frontend/support/TestBench.h"

#include <random>

namespace tsvl::test {
namespace {

using utils::DesignError;

// The address need not fit the size: {1, 2} and {8, 5} have address bits to spare, while {16, 2}
// can reach only four of its words.
struct Shape {
    size_t numWords;
    size_t addressWidth;
    bool readFirst;
};

/// One port writes and one reads, at random addresses, under random enables.
void expectMatchesArray(const Shape& shape, bool postprocess) {
    TestBench bench;
    const InputPins readAddress{BitWidth(shape.addressWidth)};
    const InputPins writeAddress{BitWidth(shape.addressWidth)};
    const InputPins data(9_b);
    const InputPin writing;

    Memory<BVec> memory;
    memory.setup(shape.numWords, BVec(9_b));
    BVec word;
    // The order of statements decides what a read sees at the address being written: placed before
    // the write it returns the old word, placed after it the new one.
    if (shape.readFirst)
        word = memory[readAddress].read();
    IF (writing)
        memory[writeAddress] = data;
    if (!shape.readFirst)
        word = memory[readAddress].read();
    // The 128-word shape exceeds the 64 words that can be read without latency by default. This
    // register may therefore be moved back to serve as the memory's read register.
    const OutputPins out(reg(word, {.allowRetimingBackward = true}));
    if (postprocess)
        bench.design.postprocess();
    bench.start();

    std::mt19937 random(1);
    // An empty entry marks a word not written yet, whose read must come out undefined.
    std::vector<std::optional<uint64_t>> model(shape.numWords);
    for (size_t cycle = 0; cycle < 600; ++cycle) {
        const uint64_t to = random() % (1 << shape.addressWidth);
        // At least a quarter of the reads aim at the write address, so that collisions are
        // frequent.
        const uint64_t from = random() % 4 ? random() % (1 << shape.addressWidth) : to;
        const uint64_t value = random() % 512;
        const bool write = random() % 2;
        bench.set(readAddress, from);
        bench.set(writeAddress, to);
        bench.set(data, value);
        bench.set(writing, write);
        bench.tick();

        // Taken before the model is updated, because a read placed first must return the old word.
        // Addresses wrap at the number of words: with 8 words, address 9 means word 1.
        const std::optional<uint64_t> before = model[from % shape.numWords];
        if (write)
            model[to % shape.numWords] = value;
        ASSERT_EQ(bench.get(out), shape.readFirst ? before : model[from % shape.numWords]) << "cycle " << cycle;
    }
}

TEST(Memory, BehavesLikeAnArrayBeforeAndAfterPostProcessing) {
    for (const auto& [numWords, addressWidth] : {std::pair<size_t, size_t>{1, 2}, {8, 5}, {16, 2}, {128, 7}})
        for (const bool readFirst : {false, true})
            for (const bool postprocess : {false, true}) {
                SCOPED_TRACE(testing::PrintToString(std::tuple(numWords, readFirst, postprocess)));
                expectMatchesArray({numWords, addressWidth, readFirst}, postprocess);
            }
}

TEST(Memory, OfBitsCanStartAsZeros) {
    for (const bool postprocess : {false, true}) {
        TestBench bench;
        const InputPins address(2_b);
        const InputPin writing;
        Memory<Bit> memory;
        memory.setup(4, Bit());
        memory.initZero();
        const OutputPin out(memory[address].read());
        // Pins are undefined during the reset, and such a write would wipe the content.
        IF (reg(writing, '0'))
            memory[address] = '1';
        if (postprocess)
            bench.design.postprocess();

        bench.start();
        bench.set(address, 2);
        bench.set(writing, 1);
        // The first edge carries `writing` through its register, and the second performs the
        // write.
        bench.tick(2);
        // No edge occurs in this loop. The read port has no register, so the output follows the
        // address at once.
        for (const uint64_t index : {0, 1, 2, 3}) {
            bench.set(address, index);
            EXPECT_EQ(bench.get(out), index == 2) << index << ' ' << postprocess;
        }
    }
}

class MemorySettings : public testing::Test {
protected:
    // The config tree is shared by node groups beyond this fixture, so it must not outlive the
    // test.
    ~MemorySettings() override { hlim::NodeGroup::clearConfigTree(); }

    Memory<BVec> makeMemory(const std::string& settings, size_t numWords) {
        hlim::NodeGroup::clearConfigTree();
        // Must happen before setup(), which looks up the settings. The pattern matches the group
        // that setup() creates for the memory.
        hlim::NodeGroup::setConfigTree(utils::YamlConfigTree::fromText("'scl_memory*': {" + settings + '}'));
        Memory<BVec> memory;
        memory.setup(numWords, BVec(8_b));
        return memory;
    }

    TestBench m_bench;
};

TEST_F(MemorySettings, DecideTypeAndLatencyBeforeTheTechnologyDoes) {
    // Without settings, 64 words read with latency 0 and 65 with latency 1. A given type overrides
    // the size, so 4096 small words still read at 0 and two medium ones at 1. A latency given
    // alone leaves the type open.
    const struct {
        const char* settings;
        size_t numWords;
        MemType type;
        size_t readLatency;
    } cases[] = {{"", 64, MemType::DONT_CARE, 0},
                 {"", 65, MemType::DONT_CARE, 1},
                 {"type: small", 4096, MemType::SMALL, 0},
                 {"type: medium", 2, MemType::MEDIUM, 1},
                 {"readLatency: 3", 2, MemType::DONT_CARE, 3},
                 {"type: external", 4096, MemType::EXTERNAL, 0},
                 {"type: external, readLatency: 5", 4096, MemType::EXTERNAL, 5}};
    for (const auto& [settings, numWords, type, readLatency] : cases) {
        const Memory<BVec> memory = makeMemory(settings, numWords);
        EXPECT_EQ(memory.getNode()->getType(), type) << settings;
        EXPECT_EQ(memory.getReadLatency(), readLatency) << settings;
        EXPECT_EQ(memory.getNode()->getGroup()->getProperties()["num_words"].as<uint64_t>(), numWords);
    }
}

TEST_F(MemorySettings, AreRecordedAsTheDesignOverridesThem) {
    Memory<BVec> memory = makeMemory("type: external, readLatency: 5", 16);
    memory.setType(MemType::DONT_CARE, 1);

    const hlim::NodeGroup* group = memory.getNode()->getGroup();
    // Both records must show what is in force now, not what the config file had asked for.
    for (const utils::PropertyTree& record : {group->getProperties(), group->getUsedSettings()}) {
        EXPECT_EQ(record["type"].as<std::string>(), "DONT_CARE");
        EXPECT_EQ(record["readLatency"].as<uint64_t>(), 1u);
    }
}

TEST_F(MemorySettings, ThatCannotBeBuiltAreRefused) {
    // 65 words need a latency of 1 by default, so asking for 0 is refused.
    EXPECT_ERROR(DesignError, "less than what the target device reports", makeMemory("readLatency: 0", 65));
    EXPECT_ERROR(DesignError, "read latency 18446744073709551615", makeMemory("readLatency: 18446744073709551615", 4));
    EXPECT_ERROR(DesignError, "0 words of 8 bits", makeMemory("", 0));
    EXPECT_ERROR(DesignError, "2147483649 words of 8 bits", makeMemory("", (size_t{1} << 31) + 1));
    // 2^31 words are the most that setup accepts, but that size is still too large to fill with
    // zeros.
    Memory<BVec> largest = makeMemory("", size_t{1} << 31);
    EXPECT_ERROR(DesignError, "2147483648 words of 8 bits", largest.initZero());
    // 2^61 words of 8 bits make 2^64 bits, which would wrap to 0 in 64-bit arithmetic and seem to
    // fit.
    EXPECT_ERROR(DesignError, "2305843009213693952 words of 8 bits", makeMemory("", size_t{1} << 61));
    // The refusals above threw out of setup(), and the group opened there must have been left
    // again.
    EXPECT_EQ(GroupScope::getCurrentNodeGroup(), m_bench.design.getCircuit().getRootNodeGroup());
}

TEST_F(MemorySettings, ReachTheTechnologyThroughTheMemorysOwnGroup) {
    struct Spy : MemoryCapabilities {
        // Records the path during the call and returns a default choice, since only the asking
        // group matters here.
        Choice select(hlim::NodeGroup* group, const Request&) const override {
            askedBy.push_back(group->getInstancePath());
            return {};
        }
        mutable std::vector<std::string> askedBy;
    } spy;
    TechnologyCapabilities capabilities;
    capabilities.registerCap("mem", &spy);
    const TechnologyScope technology(capabilities);

    makeMemory("", 4).setType(MemType::LARGE, 2);
    // One request comes from setup() and one from setType(), both on behalf of the memory's own
    // group.
    EXPECT_EQ(spy.askedBy, std::vector<std::string>(2, "/scl_memory0"));
}

TEST(Memory, RefusesMisuse) {
    const TestBench bench;
    Memory<BVec> memory;
    EXPECT_ERROR(DesignError, "m_memoryNode != nullptr", memory[0]);
    memory.setup(4, BVec(8_b));
    EXPECT_ERROR(DesignError, "m_memoryNode == nullptr", memory.setup(4, BVec(8_b)));
    EXPECT_ERROR(DesignError, "packedValue.size() == m_wordSize", memory[0] = BVec(7_b));
    // External memory is not something the technology can be asked for, so this query is refused.
    EXPECT_ERROR(DesignError, "type != MemType::EXTERNAL", memory.queryCapabilities(MemType::EXTERNAL));
}

} // namespace
} // namespace tsvl::test
