#pragma once

#include <cstddef>
#include <string>

namespace tsvl::vhdl {

/// The type of a declared object, or the type an expression must have. BOOL is the type of conditions.
enum class VHDLDataType { BOOL, STD_LOGIC, STD_LOGIC_VECTOR, UNSIGNED };

[[nodiscard]] constexpr bool isVector(VHDLDataType type) {
    return type == VHDLDataType::STD_LOGIC_VECTOR || type == VHDLDataType::UNSIGNED;
}

/// A named signal, variable, constant or port.
struct VHDLSignalDeclaration {
    VHDLDataType dataType;
    size_t width;
    std::string name;
};

} // namespace tsvl::vhdl
