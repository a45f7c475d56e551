#include "tsvl/utils/Text.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace tsvl::utils {

namespace {

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

char upper(char c) {
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

bool isLetter(char c) {
    return lower(c) != upper(c);
}

} // namespace

std::string toLower(std::string_view text) {
    std::string result(text);
    std::ranges::transform(result, result.begin(), lower);
    return result;
}

std::string toUpper(std::string_view text) {
    std::string result(text);
    std::ranges::transform(result, result.begin(), upper);
    return result;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, {}, lower, lower);
}

bool hasControlCharacter(std::string_view text) {
    return std::ranges::any_of(text, [](unsigned char c) { return c < 0x20 || c == 0x7F; });
}

bool isVhdlBasicIdentifier(std::string_view text) {
    constexpr size_t MAX_LENGTH = 512;
    return !text.empty() && text.size() <= MAX_LENGTH && isLetter(text.front()) && text.back() != '_' &&
           text.find("__") == text.npos &&
           std::ranges::all_of(text, [](char c) { return isLetter(c) || (c >= '0' && c <= '9') || c == '_'; });
}

void checkConfiguredNameLength(std::string_view setting, std::string_view name, const NameLengthLimit& names,
                               std::string_view lineNote) {
    constexpr size_t SHOWN_LENGTH = 32;
    if (name.size() <= names.maxLength())
        return;
    throw std::runtime_error(std::string(setting) + " '" + std::string(name.substr(0, SHOWN_LENGTH)) +
                             "...' is too long: " + std::to_string(name.size()) + " characters, and at most " +
                             std::to_string(names.maxLength()) +
                             " are allowed, so that the names made of it stay within " + std::to_string(names.limit) +
                             std::string(lineNote));
}

std::string quoteVhdl(std::string_view text) {
    std::string result = "\"";
    for (const char c : text)
        result.append(c == '"' ? 2 : 1, c);
    return result + '"';
}

} // namespace tsvl::utils
