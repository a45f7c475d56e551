#pragma once

#include "tsvl/frontend/BVec.h"
#include "tsvl/state/BitVectorState.h"

#include <string_view>

namespace tsvl {

/// Constants without an expansion policy. A name goes to the constant's own node.
[[nodiscard]] BVec constBVec(sim::BitVectorState value, std::string_view name = {});
[[nodiscard]] BVec constBVec(uint64_t value, BitWidth width, std::string_view name = {});
[[nodiscard]] BVec undefinedBVec(BitWidth width, std::string_view name = {});

} // namespace tsvl
