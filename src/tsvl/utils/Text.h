#pragma once

#include <string>
#include <string_view>

namespace tsvl::utils {

/// Case conversion of ASCII letters, whatever the locale.
[[nodiscard]] std::string toLower(std::string_view text);
[[nodiscard]] std::string toUpper(std::string_view text);
[[nodiscard]] bool equalsIgnoringCase(std::string_view a, std::string_view b);

[[nodiscard]] bool hasControlCharacter(std::string_view text);

/// A letter, then letters, digits and single underscores, not ending in an underscore. Reserved words pass.
/// At most 512 characters: tools have limits, and names become regular expressions, whose matcher recurses.
[[nodiscard]] bool isVhdlBasicIdentifier(std::string_view text);

/// `text` as a VHDL string literal: in double quotes, embedded quotes doubled.
[[nodiscard]] std::string quoteVhdl(std::string_view text);

} // namespace tsvl::utils
