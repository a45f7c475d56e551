#include "vigil/CmdStage.h"

#include "tsvl/config/ConfigTree.h"
#include "tsvl/frontend/GroupScope.h"
#include "tsvl/frontend/Operators.h"
#include "tsvl/frontend/Pin.h"

namespace vigil {

using namespace tsvl;

namespace {

/// The settings read here, so that a run that stops early does not take them for misspelt ones.
const hlim::NodeGroup::SettingNames SETTINGS{"connection_addr_width", "virtual_window_width", "sequence_number_width"};

BitWidth readWidth(std::string_view key, BitWidth fallback, BitWidth min, BitWidth max) {
    const utils::YamlConfigTree setting = GroupScope::getCurrentNodeGroup()->config(key);
    const BitWidth width = setting.as(fallback);
    if (width < min || width > max)
        setting.reject("between " + std::to_string(min.bits()) + " and " + std::to_string(max.bits()));
    return width;
}

} // namespace

Bit CmdStage::is(const Encoding& operation) const {
    return opcode == operation.constant();
}

void configureCmdStage(CmdStage& cmd) {
    // The reset takes a cycle for each connection, and every one of these is simulated and recorded.
    cmd.connectionIndex = readWidth("connection_addr_width", 1_b, 0_b, 24_b);
    // The simulator and the model compute with 64 bits.
    cmd.windowSize = readWidth("virtual_window_width", 24_b, 0_b, 64_b);
    cmd.sequenceNumber = readWidth("sequence_number_width", 64_b, 1_b, 64_b);
}

void pinCmdStage(CmdStage& cmd, const std::string& prefix) {
    const auto pin = [&](BVec& member, const char* name) {
        member = InputPins(member.getWidth()).setName(prefix + name);
    };

    pinValid(cmd.valid, prefix);
    pin(cmd.opcode, "opcode");
    pin(cmd.connectionIndex, "connectionIndex");
    pin(cmd.sequenceNumber, "sequenceNumber");
    pin(cmd.windowSize, "windowSize");
}

void pinValid(Bit& valid, const std::string& prefix) {
    valid = InputPin().setName(prefix + "valid");
}

} // namespace vigil
