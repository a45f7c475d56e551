/*
 * Turns the settings of a core into YAML text that maps instance paths to flow maps, and makes
 * such settings for tests, by hand or from a seed. The small functions return the inside of one
 * flow map, the makers put these into fields, and toYaml wraps them in braces under their paths. A
 * field may end in a comma, which YAML permits before the closing brace.
 */
#include "vigil/support/CoreConfig.h"

#include "vigil/Settings.h"

#include <bit>
#include <numeric>
#include <random>

namespace tsvl::test {

namespace {

constexpr const char* CLOCKS[] = {"", "reset_type: asynchronous, reset_active: low", "clock_edge: falling",
                                  "reset_type: none", "initialize_registers: false"};

} // namespace

std::string CoreConfig::toYaml() const {
    std::string yaml = "\"/\": {" + top + "}\n";
    const auto add = [&](const std::string& path, const std::string& settings) {
        if (!settings.empty())
            yaml += "\"/FrameAdapter0/AntiReplay0" + path + "\": {" + settings + "}\n";
    };

    add("", core);
    add("/active0/scl_memory0", activeMemory);
    // The last entry gets the wildcard instead of a number: three entries give stage0, stage1 and
    // stage*, a single one only stage*. An empty entry leaves its line out.
    for (size_t stage = 0; stage < compareMemories.size(); ++stage) {
        const std::string number = stage + 1 == compareMemories.size() ? "*" : std::to_string(stage);
        add("/lastSequenceNumber0/stage" + number + "/scl_memory0", compareMemories[stage]);
    }
    add("/FirstLookupStage0/scl_memory0", firstStageMemory);
    add("/SecondLookupStage0/scl_memory0", secondStageMemory);
    add("/*", steps);
    return yaml;
}

std::string latency(size_t cycles) {
    // Only the small type of memory can be read within the cycle.
    return cycles == 0 ? "type: SMALL, readLatency: 0" : "type: DONT_CARE, readLatency: " + std::to_string(cycles);
}

std::string external(size_t cycles) {
    return "type: EXTERNAL, readLatency: " + std::to_string(cycles);
}

std::string smallWindow(const std::string& pipelining) {
    return "window_addr_width: 6, memory_word_width: 8, pipelining: " + pipelining;
}

CoreConfig withLatencies(const std::string& pipelining, size_t cycles) {
    const std::string memory = latency(cycles);
    return {"connection_addr_width: 2, sequence_number_width: 32",
            smallWindow(pipelining),
            memory,
            {memory},
            memory,
            memory};
}

// All draws come from one generator in a fixed order, so adding or moving one changes what a given
// seed stands for.
CoreConfig randomConfig(uint32_t seed) {
    std::mt19937 rng(seed);
    const auto pick = [&](std::initializer_list<size_t> values) { return values.begin()[rng() % values.size()]; };
    // The parentheses make a std::string first, as two character pointers cannot be added.
    const auto setting = [](const char* key, size_t value) { return key + (": " + std::to_string(value)) + ", "; };
    const auto memory = [&] { return rng() % 4 == 0 ? external(1 + rng() % 3) : latency(rng() % 4); };

    const size_t windowBits = 2 + rng() % 8;
    // A word takes at most half of the 2^windowBits: with 6 bits the shift is 0 to 4, which gives
    // 2 to 32.
    const size_t wordWidth = size_t{2} << rng() % (windowBits - 1);
    // With 6 bits and words of 8 this is the width of 55, so 6; words of 32 leave 31, so 5.
    const size_t narrowestSize = std::bit_width((size_t{1} << windowBits) - wordWidth - 1);
    const size_t numberWidth = pick({windowBits, windowBits + 1, 12, 20, 32, 48, 64});

    CoreConfig config;
    config.top = setting("sequence_number_width", numberWidth);
    config.top += setting("connection_addr_width", pick({0, 0, 1, 2, 5}));
    config.top += setting("virtual_window_width", pick({0, narrowestSize, windowBits + 1, 24, 64}));
    config.core = setting("window_addr_width", windowBits) + setting("memory_word_width", wordWidth);
    config.core += std::string("pipelining: ") + utils::EnumNames<vigil::Settings::Pipelining>::names[rng() % 3];
    config.activeMemory = latency(rng() % 4);
    config.compareMemories = {memory(), memory(), memory()};
    config.firstStageMemory = memory();
    config.secondStageMemory = memory();
    if (rng() % 2 == 0)
        config.steps += setting("step_selector_bit_limit", rng() % 5);
    // The gcd keeps the limit a divisor of the number's width: 20 and 6 give 2, and a pick of 0
    // gives the full width.
    if (rng() % 2 == 0)
        config.steps += setting("step_compare_bit_limit", std::gcd(numberWidth, pick({0, 4, 6, 10, 16})));
    config.clock = CLOCKS[rng() % std::size(CLOCKS)];
    return config;
}

} // namespace tsvl::test
