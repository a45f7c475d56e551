#pragma once

#include "tsvl/frontend/Clock.h"
#include "tsvl/frontend/DesignScope.h"
#include "tsvl/simulation/Simulator.h"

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

    /// The map from instance patterns to their settings.
    [[nodiscard]] std::string toYaml() const;
};

/// An empty design that has the clock and the settings of a core. Declare it before any signal.
class ConfiguredDesign {
public:
    explicit ConfiguredDesign(const CoreConfig& config = {});
    ~ConfiguredDesign();

    /// Compiles the circuit as it is, and runs it through its reset and that many cycles.
    void run(sim::Simulator& simulator, uint64_t numCycles);

    DesignScope design;
    const Clock clock;
};

} // namespace tsvl::test
