#pragma once

#include <cstddef>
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

/// The longest name that a setting may give a part of the design, such as the library or a clock. The export makes
/// longer identifiers and file names of it, "TB_" + library + "_demonstration" the longest, and these have to stay
/// within the 128 characters that every simulator and synthesis tool takes, since a configured name is never cut.
inline constexpr size_t MAX_CONFIGURED_NAME_LENGTH = 111;

/// Throws a runtime error naming `setting` if `name` is longer than MAX_CONFIGURED_NAME_LENGTH.
void checkConfiguredNameLength(std::string_view setting, std::string_view name);

/// `text` as a VHDL string literal: in double quotes, embedded quotes doubled.
[[nodiscard]] std::string quoteVhdl(std::string_view text);

} // namespace tsvl::utils
