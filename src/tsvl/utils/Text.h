#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <ranges>
#include <string>
#include <string_view>

namespace tsvl::utils {

/// Case conversion of ASCII letters, whatever the locale.
[[nodiscard]] std::string toLower(std::string_view text);
[[nodiscard]] std::string toUpper(std::string_view text);
[[nodiscard]] bool equalsIgnoringCase(std::string_view a, std::string_view b);

[[nodiscard]] bool hasControlCharacter(std::string_view text);

/// "a, b and c": the names of `items`, each of which `name` gives, the last two joined by `last`.
template<std::ranges::forward_range Range, class Name = std::identity>
[[nodiscard]] std::string listOf(const Range& items, Name name = {}, std::string_view last = " and ") {
    std::string list;
    for (auto next = std::ranges::begin(items); next != std::ranges::end(items);) {
        list += std::string_view(std::invoke(name, *next));
        if (++next != std::ranges::end(items))
            list += std::ranges::next(next) == std::ranges::end(items) ? last : ", ";
    }
    return list;
}

/// "a, b or c": the names of `alternatives`, each of which `name` gives.
template<std::ranges::forward_range Range, class Name = std::identity>
[[nodiscard]] std::string listOfAlternatives(const Range& alternatives, Name name = {}) {
    return listOf(alternatives, name, " or ");
}

/// `text` for a message on a terminal, with every character that would break its line, reorder the text around it,
/// or show as nothing written as an escape: controls and bytes that are not UTF-8 as `\x0a`, other characters as
/// `\u2028` or `\U000e0001`. With `keepLineBreaks`, line feeds stay, for a message of several lines.
[[nodiscard]] std::string printable(std::string_view text, bool keepLineBreaks = false);

/// A letter, then letters, digits and single underscores, not ending in an underscore. Reserved words pass.
/// At most 512 characters: tools have limits, and names become regular expressions, whose matcher recurses.
[[nodiscard]] bool isVhdlBasicIdentifier(std::string_view text);

/// How long a name that a setting gives a part of the design, such as the library or a clock, may be. A configured
/// name is never cut, and the longest name made of it, `added` characters longer, has to stay within `limit`.
/// Unlimited by default.
struct NameLengthLimit {
    size_t limit = SIZE_MAX;
    size_t added = 0;

    [[nodiscard]] constexpr size_t maxLength() const { return limit - added; }
};

/// Throws a runtime error naming `setting` if `name` is longer than `names` allows. `lineNote`, such as " (line 3)",
/// ends the message.
void checkConfiguredNameLength(std::string_view setting, std::string_view name, const NameLengthLimit& names,
                               std::string_view lineNote = {});

/// `text` as a VHDL string literal: in double quotes, embedded quotes doubled.
[[nodiscard]] std::string quoteVhdl(std::string_view text);

} // namespace tsvl::utils
