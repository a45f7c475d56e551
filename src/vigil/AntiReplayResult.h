#pragma once

#include "tsvl/frontend/BVec.h"
#include "tsvl/frontend/CompoundWalk.h"

namespace vigil {

/// One cycle of the result stream.
struct AntiReplayResult {
    tsvl::Bit valid;
    tsvl::BVec code;

    TSVL_COMPOUND(valid, code)
};

} // namespace vigil
