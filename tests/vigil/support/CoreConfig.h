#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tsvl::test {

/// The settings of a core, each given as the inside of a YAML flow map.
struct CoreConfig {
    std::string top{};
    std::string core{};
    std::string activeMemory{};
    /// Stage by stage, the most significant first; the last entry holds for all further ones.
    std::vector<std::string> compareMemories{""};
    std::string firstStageMemory{};
    std::string secondStageMemory{};
    /// For the comparison and both multiplexers.
    std::string steps{};
    /// All but its frequency.
    std::string clock{};
    /// Empty for generic VHDL.
    std::string target{};

    /// The map from instance patterns to their settings.
    [[nodiscard]] std::string toYaml() const;
};

/// The settings of a memory, inside or outside the core, whose reads take that many cycles.
[[nodiscard]] std::string latency(size_t cycles);
[[nodiscard]] std::string external(size_t cycles);
/// The core's settings for eight words of eight bits, which dense traffic goes round many times.
[[nodiscard]] std::string smallWindow(const std::string& pipelining);

/// A small core, all of whose memories have this latency.
[[nodiscard]] CoreConfig withLatencies(const std::string& pipelining, size_t cycles);
/// A small core that can be built, with random widths, steps, memories and clock.
[[nodiscard]] CoreConfig randomConfig(uint32_t seed);

} // namespace tsvl::test
