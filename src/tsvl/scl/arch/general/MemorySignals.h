#pragma once

#include "tsvl/frontend/BVec.h"
#include "tsvl/frontend/Bit.h"
#include "tsvl/postprocessing/MemoryGroup.h"

/// The signals at the ports of a lowered memory, for the mappings that build primitives beside it.
namespace tsvl::scl::arch {

/// As wide as the memory's depth asks for, so without bits for a single word.
[[nodiscard]] BVec addressSignal(hlim::Node_MemPort* port);
[[nodiscard]] BVec writeDataSignal(hlim::Node_MemPort* port);
/// The constant '1' for a port that acts in every cycle.
[[nodiscard]] Bit enableSignal(hlim::Node_MemPort* port);

/// The one clock of the port's latency registers, of which it must have some.
[[nodiscard]] hlim::Clock* readClockOf(const hlim::MemoryGroup::ReadPort& rp);

/// `value` with zeros on top, to fill a port of a primitive. It must not be wider than that.
[[nodiscard]] BVec zextTo(const BVec& value, BitWidth width);

} // namespace tsvl::scl::arch
