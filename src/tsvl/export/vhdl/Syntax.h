#pragma once

#include "tsvl/export/vhdl/VHDLSignalDeclaration.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

/// What the language dictates, whatever the formatting policy.
namespace tsvl::vhdl {

/// The context clause that opens every entity and package.
inline constexpr std::string_view IEEE_LIBRARIES = R"(LIBRARY ieee;
USE ieee.std_logic_1164.ALL;
USE ieee.numeric_std.all;

)";

/// The longest identifier that the export writes. The language sets no bound, but tools do (GHDL refuses more than
/// 1023 characters), and this many is well within what every simulator and synthesis tool takes.
inline constexpr size_t MAX_IDENTIFIER_LENGTH = 128;

/// True for the reserved words of VHDL-2008 and for the names that the fixed text of the generated entities,
/// testbenches and template relies on, which a declaration of the same name would hide.
[[nodiscard]] bool isReservedName(std::string_view lowerCaseName);

/// A basic identifier that is not reserved, in any letter case, and not longer than MAX_IDENTIFIER_LENGTH.
[[nodiscard]] bool isUsableIdentifier(std::string_view name);

/// `name` as a basic identifier. One that is already legal comes back unchanged.
[[nodiscard]] std::string makeBasicIdentifier(std::string_view name);

/// The first `maxLength` characters at most of a basic identifier, still a basic identifier: none ends in "_".
[[nodiscard]] std::string cutIdentifier(std::string_view identifier, size_t maxLength);

/// The lines of a comment (at least one), without any character that would end a VHDL comment early.
[[nodiscard]] std::vector<std::string> splitComment(std::string_view comment);

[[nodiscard]] std::string_view typeName(VHDLDataType dataType);

/// "(7 downto 4)" for 4 bits at offset 4, "(-1 downto 0)" for none at offset 0.
[[nodiscard]] std::string bitRange(size_t offset, size_t width);

} // namespace tsvl::vhdl
