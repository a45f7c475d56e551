#pragma once

#include "tsvl/frontend/BitWidth.h"
#include "tsvl/state/BitVectorState.h"

#include <string_view>

namespace tsvl {

/// '0', '1', or 'x' or 'X' for an undefined bit.
[[nodiscard]] sim::BitVectorState parseBit(char value);
[[nodiscard]] sim::BitVectorState parseBit(bool value);

/// An optional decimal width, a base (x, o, b or d) and digits: "b010", "32xF", "16d300". Outside decimal literals the
/// digit x is undefined, and leading zeros count towards the width.
[[nodiscard]] sim::BitVectorState parseBVec(std::string_view literal);

/// `value` cut or zero-extended to `width`.
[[nodiscard]] sim::BitVectorState parseBVec(uint64_t value, BitWidth width);

} // namespace tsvl
