#pragma once

#include "tsvl/export/vhdl/VHDLSignalDeclaration.h"

#include <string>
#include <string_view>

namespace tsvl::sim {
class BitVectorState;
}

namespace tsvl::hlim {
class Node_Constant;
}

namespace tsvl::vhdl {

/// A literal of type `context` from the digits 0, 1 and X. Only a vector takes other than one digit; a condition takes
/// no X.
[[nodiscard]] std::string formatLiteral(std::string_view digits, VHDLDataType context);

/// The bits of `value` as digits, most significant first.
[[nodiscard]] std::string formatDigits(const sim::BitVectorState& value);

[[nodiscard]] std::string formatConstant(const hlim::Node_Constant& constant, VHDLDataType context);

} // namespace tsvl::vhdl
