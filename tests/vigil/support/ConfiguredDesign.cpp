#include "vigil/support/ConfiguredDesign.h"

#include "tsvl/hlim/Clock.h"
#include "tsvl/utils/ConfigTree.h"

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
}

ConfiguredDesign::~ConfiguredDesign() {
    hlim::NodeGroup::clearConfigTree();
}

void ConfiguredDesign::run(sim::Simulator& simulator, uint64_t numCycles) {
    simulator.compileProgram(design.getCircuit());
    simulator.powerOn();
    simulator.advance((clock.getClk()->getMinResetCycles() + numCycles) / clock.getClk()->getAbsoluteFrequency());
}

std::string CoreConfig::toYaml() const {
    std::string yaml = "\"/\": {" + top + "}\n";
    const auto add = [&](const std::string& path, const std::string& settings) {
        if (!settings.empty())
            yaml += "\"/FrameAdapter0/AntiReplay0" + path + "\": {" + settings + "}\n";
    };

    add("", core);
    add("/active0/scl_memory0", activeMemory);
    for (size_t stage = 0; stage < compareMemories.size(); ++stage) {
        const std::string number = stage + 1 == compareMemories.size() ? "*" : std::to_string(stage);
        add("/lastSequenceNumber0/stage" + number + "/scl_memory0", compareMemories[stage]);
    }
    add("/FirstLookupStage0/scl_memory0", firstStageMemory);
    add("/SecondLookupStage0/scl_memory0", secondStageMemory);
    add("/*", steps);
    return yaml;
}

} // namespace tsvl::test
