#pragma once

#include <string_view>

namespace tsvl::scl::arch::xilinx {

/// Where VHDL finds all Xilinx primitives.
inline constexpr std::string_view UNISIM_LIBRARY = "UNISIM";
inline constexpr std::string_view UNISIM_PACKAGE = "VCOMPONENTS";

} // namespace tsvl::scl::arch::xilinx
