/*
 * Puts a core's textual settings into effect around a design and simulates it; the settings tree
 * is static state of the node groups, so it is set before anything is built and cleared in the
 * destructor, and two such objects must not overlap.
 */
#include "vigil/support/ConfiguredDesign.h"

#include "tsvl/config/ConfigTree.h"
#include "tsvl/frontend/tech/TargetTechnology.h"
#include "tsvl/hlim/Clock.h"
#include "tsvl/scl/arch/FromConfig.h"

namespace tsvl::test {

namespace {

ClockConfig readClock(const std::string& settings) {
    ClockConfig config;
    config.loadConfig(utils::YamlConfigTree::fromText("{period: 10 ns, " + settings + '}'));
    return config;
}

} // namespace

ConfiguredDesign::ConfiguredDesign(const CoreConfig& config) : clock(readClock(config.clock)) {
    hlim::NodeGroup::setConfigTree(utils::YamlConfigTree::fromText(config.toYaml()));
    if (!config.target.empty())
        design.setTargetTechnology(
            scl::arch::technologyFromConfig(utils::YamlConfigTree::fromText('{' + config.target + '}')));
}

ConfiguredDesign::~ConfiguredDesign() {
    hlim::NodeGroup::clearConfigTree();
}

void ConfiguredDesign::run(sim::Simulator& simulator, uint64_t numCycles) {
    simulator.compileProgram(design.getCircuit());
    simulator.powerOn();
    // Cycles divided by the frequency give seconds: at the period of 10 ns, 30 cycles without a
    // reset are 300 ns.
    simulator.advance((clock.getClk()->getMinResetCycles() + numCycles) / clock.getClk()->getAbsoluteFrequency());
}

} // namespace tsvl::test
