#pragma once

#include "tsvl/frontend/Clock.h"
#include "tsvl/frontend/DesignScope.h"
#include "tsvl/simulation/Simulator.h"
#include "vigil/support/CoreConfig.h"

namespace tsvl::test {

/// An empty design that has the clock, the target and the settings of a core. Declare it before any signal.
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
