#pragma once

#include "tsvl/frontend/BVec.h"
#include "tsvl/frontend/CompoundWalk.h"
#include "vigil/Encodings.h"

#include <string>

namespace vigil {

/// One cycle of the command stream. All vectors but the opcode are without a width until configureCmdStage().
struct CmdStage {
    CmdStage() = default;
    CmdStage(const CmdStage&) = default;
    CmdStage& operator=(const CmdStage&) = default;

    /// Whether the opcode is this one, be the command valid or not.
    [[nodiscard]] tsvl::Bit is(const Encoding& operation) const;

    tsvl::Bit valid;
    tsvl::BVec opcode{OPCODE_WIDTH};
    tsvl::BVec connectionIndex;
    tsvl::BVec sequenceNumber;
    /// Only for OpSetWindowSize.
    tsvl::BVec windowSize;

    TSVL_COMPOUND(valid, opcode, connectionIndex, sequenceNumber, windowSize)
};

/// Takes the widths from the settings of the current node group.
void configureCmdStage(CmdStage& cmd);

/// Drives each member of a configured stage from a new input pin, named `prefix` and the member's name.
void pinCmdStage(CmdStage& cmd, const std::string& prefix);
void pinValid(tsvl::Bit& valid, const std::string& prefix);

} // namespace vigil
