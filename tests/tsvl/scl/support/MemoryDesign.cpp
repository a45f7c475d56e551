/*
 * Turns a MemoryShape into a design with one memory, postprocesses it for a target and hands the
 * tests the outcome: a property of the memory, the external primitives, the warnings and input
 * traffic for a replay. The constructor installs the settings, builds, postprocesses and collects
 * the warnings, in that order. The traffic lists its values in the order in which build creates
 * the input pins, so a pin that is added or moved there needs the same change in traffic.
 */
#include "tsvl/scl/support/MemoryDesign.h"

#include "tsvl/frontend/Clock.h"
#include "tsvl/frontend/ConditionalScope.h"
#include "tsvl/frontend/Constant.h"
#include "tsvl/frontend/Memory.h"
#include "tsvl/frontend/Operators.h"
#include "tsvl/frontend/Pin.h"
#include "tsvl/frontend/tech/TargetTechnology.h"
#include "tsvl/hlim/supportNodes/Node_External.h"
#include "tsvl/scl/arch/FromConfig.h"
#include "tsvl/utils/BitManipulation.h"

#include <optional>
#include <random>

namespace tsvl::test {

namespace {

using sim::DefaultConfig;

// The braces make the entries a YAML flow map, which allows a comma before the closing brace.
// Callers rely on that: onKind with empty settings gives "memory_block: M20K, ".
utils::YamlConfigTree yamlMap(const std::string& entries) {
    return utils::YamlConfigTree::fromText('{' + entries + '}');
}

/// The instance settings are the process's, so they must not outlast a design that fails to build.
struct InstanceSettings {
    // The settings are filed under scl_memory0, so they reach the memory group of that name and no
    // others.
    explicit InstanceSettings(const std::string& settings) : tree(yamlMap("scl_memory0: {" + settings + '}')) {
        hlim::NodeGroup::setConfigTree(tree);
    }
    ~InstanceSettings() { hlim::NodeGroup::clearConfigTree(); }

    utils::YamlConfigTree tree;
};

template<class BitAt>
sim::BitVectorState definedBits(size_t width, BitAt bitAt) {
    sim::BitVectorState value(width);
    // A value bit counts only where the defined bit is set, so the whole range is marked as
    // defined before the values go in. The callback is asked once for each bit from 0 upwards,
    // which keeps the draws of a random generator in a fixed order.
    value.setRange(DefaultConfig::DEFINED, 0, width, true);
    for (size_t bit = 0; bit < width; ++bit)
        value.set(DefaultConfig::VALUE, bit, bitAt(bit));
    return value;
}

sim::BitVectorState randomBits(std::mt19937_64& random, size_t width) {
    return definedBits(width, [&](size_t) { return random() % 2 == 1; });
}

size_t addressBitsOf(const MemoryShape& shape) {
    // A single word would need no address bits, but the pins need at least one. 64 words give 6
    // bits and 257 give 9.
    return std::max<size_t>(utils::Log2C(shape.words), 1);
}

Clock makeClock(const std::string& name, const std::string& settings) {
    ClockConfig config{.m_name = name};
    config.loadConfig(yamlMap("period: 10 ns, " + settings));
    return Clock(config);
}

BVec registerReadData(const BVec& data, const MemoryShape& shape, const Bit& enable, const Clock& otherClock) {
    // Makes one stage of read registers. The variants with an enable, a reset value or another
    // clock are what the vendor mappings are tested to turn down; only the plain register at the
    // end permits backward retiming.
    if (shape.readRegisters == MemoryShape::WITH_ENABLE) {
        // A register made while this scope is alive takes the condition as its enable, so the
        // scope must still stand at the return.
        const ConditionalScope whileEnabled(enable);
        return reg(data);
    }
    if (shape.readRegisters == MemoryShape::WITH_RESET_VALUE)
        return reg(data, constBVec(1, data.getWidth()));
    return shape.readRegisters == MemoryShape::ON_OTHER_CLOCK ? otherClock(data)
                                                              : reg(data, {.allowRetimingBackward = true});
}

std::optional<ConditionalScope> conditionalIf(bool isConditional, const Bit& condition) {
    // The condition holds for as long as the scope object lives. It is therefore built inside the
    // optional, and the caller has to keep the result in a variable until its ports are made. An
    // empty optional leaves the ports unconditional.
    return isConditional ? std::optional<ConditionalScope>(std::in_place, condition) : std::nullopt;
}

} // namespace

MemoryShape onKind(const std::string& kind, MemoryShape shape) {
    // The kind goes first and the shape's own settings follow, so both reach the memory in one
    // map.
    shape.settings = "memory_block: " + kind + ", " + shape.settings;
    return shape;
}

MemoryDesign::MemoryDesign(const std::string& target, MemoryShape shape)
    : m_shape(std::move(shape)), m_design(scl::arch::technologyFromConfig(yamlMap(target))) {
    // Has to exist before build and until postprocess is done, as both may look the settings up.
    // The warnings are taken from its tree last, before the destructor clears the configuration.
    const InstanceSettings settings(m_shape.settings);
    build();
    m_design.postprocess();
    m_warnings = settings.tree.warnings();
}

void MemoryDesign::build() {
    const ClockScope clockScope(makeClock("clk", m_shape.clock));
    const Clock otherClock = makeClock("other_clk", "reset_name: other_reset");
    const BVec readAddress = InputPins(BitWidth(addressBitsOf(m_shape))).setName("read_address");
    const BVec writeAddress = InputPins(BitWidth(addressBitsOf(m_shape))).setName("write_address");
    const BVec writeData = InputPins(BitWidth(m_shape.width)).setName("write_data");
    const Bit writeEnable = InputPin().setName("write_enable");
    const Bit readEnable = InputPin().setName("read_enable");

    Memory<BVec> memory;
    memory.setup(m_shape.words, writeData);
    // Noted before postprocessing, so that property can later read what the mapping wrote on this
    // group.
    m_memoryGroup = memory.getNode()->getGroup();
    if (m_shape.access == MemoryShape::UNORDERED)
        memory.getNode()->setNoConflicts();
    if (m_shape.content == MemoryShape::ZEROS)
        memory.initZero();
    // The generator has its default seed, so the content is the same in every run.
    if (std::mt19937_64 random; m_shape.content == MemoryShape::RANDOM)
        memory.getNode()->setPowerOnState(randomBits(random, m_shape.words * m_shape.width));

    const auto write = [&](const BVec& address, const BVec& data) {
        const auto whileEnabled = conditionalIf(m_shape.hasWriteEnable, writeEnable);
        // More than one write port repeats the same write to the same address. This varies the
        // number of ports and not what is stored.
        for (size_t port = 0; port < m_shape.writePorts; ++port)
            memory[address] = data;
    };

    const auto read = [&] {
        const auto whileEnabled = conditionalIf(m_shape.hasReadEnable, readEnable);
        return memory[readAddress].read().readPort();
    };

    // The order in which the ports are made decides what a collision gives: a write made before
    // the reads is seen by them, one made after them is not. READ_MODIFY_WRITE writes inside the
    // loop instead, UNORDERED has declared that there are no conflicts, and ROM matches no branch
    // and gets no write port.
    if (m_shape.access == MemoryShape::WRITE_FIRST)
        write(writeAddress, writeData);
    for (size_t port = 0; port < m_shape.readPorts; ++port) {
        // The data comes straight from the port, ahead of the registers below. The modified word
        // is thus computed from the unregistered read, and at a higher latency the mapping has to
        // bridge the cycles in between.
        BVec data(read());
        if (m_shape.access == MemoryShape::READ_MODIFY_WRITE)
            write(readAddress, data ^ writeData);
        // The memory says how many stages it needs, so a readLatency of 3 puts three registers
        // behind each port. With a latency of 0 the data goes to the pins directly.
        for (size_t stage = 0; stage < memory.getReadLatency(); ++stage)
            data = registerReadData(data, m_shape, writeEnable, otherClock);
        OutputPins(data).setName("read_data" + std::to_string(port));
    }
    if (m_shape.access == MemoryShape::READ_FIRST || m_shape.access == MemoryShape::UNORDERED)
        write(writeAddress, writeData);
}

std::string MemoryDesign::property(std::string_view key) const {
    return m_memoryGroup->getProperties()[key].as(std::string());
}

std::vector<const hlim::Node_External*> MemoryDesign::primitives() const {
    std::vector<const hlim::Node_External*> found;
    for (const auto& node : m_design.getCircuit().getNodes())
        if (const auto* primitive = hlim::nodeCast<hlim::Node_External>(node.get()))
            found.push_back(primitive);
    return found;
}

ReplayOptions MemoryDesign::traffic(size_t cycles) const {
    // Few words are used, so that reads and writes often meet. The powers of two set one address
    // bit each, which reveals a lost or swapped bit. 64 words give 0, 63, 1, 2, 4, 8, 16 and 32; a
    // tiny memory lists a word twice, which only makes it more frequent.
    std::vector<size_t> words{0, m_shape.words - 1};
    for (size_t word = 1; word < m_shape.words; word *= 2)
        words.push_back(word);

    // The closure outlives this call, so it holds copies of the shape and the words. Its generator
    // starts from the default seed and moves on with each call, so each new traffic repeats the
    // same sequence.
    auto nextInputs = [shape = m_shape, words, random = std::mt19937_64()]() mutable {
        const auto address = [&](size_t word) {
            return definedBits(addressBitsOf(shape), [&](size_t bit) { return (word >> bit & 1) != 0; });
        };
        const size_t readWord = words[random() % words.size()];
        const size_t writeWord = words[random() % words.size()];
        // The simulation of unordered ports picks one of the two words, but hardware need not.
        const bool mayWrite = shape.access != MemoryShape::UNORDERED || readWord != writeWord;
        // Elements of a braced list are evaluated from left to right, so the random draws keep
        // their order. Where a write is barred, the short circuit skips that draw and the enable
        // is 0.
        return std::vector{address(readWord), address(writeWord), randomBits(random, shape.width),
                           definedBits(1, [&](size_t) { return mayWrite && random() % 2 == 1; }),
                           randomBits(random, 1)};
    };
    return {.cycles = cycles, .nextInputs = nextInputs};
}

} // namespace tsvl::test
