/*
 * Prepares text for messages and VHDL: ASCII case handling, a check of identifiers, quoting, and
 * escaping for display. Escaping decodes one UTF-8 sequence at a time, copies it if it shows, and
 * otherwise writes its code, or a single byte where decoding fails. The length check for
 * configured names uses that escaping in its error. Letters are told by byte ranges, so no result
 * depends on the locale.
 */
#include "tsvl/utils/Text.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>

namespace tsvl::utils {

namespace {

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

char upper(char c) {
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

// Only ASCII letters differ between the two cases; digits, signs and bytes from 0x80 up map to
// themselves.
bool isLetter(char c) {
    return lower(c) != upper(c);
}

struct CodePointRange {
    char32_t first;
    char32_t last;
};

/// Beyond the controls: the separators of lines and paragraphs, every format character (direction marks, embeddings,
/// overrides and isolates, zero-width and joining characters, invisible operators, the byte order mark, tags), and
/// other characters that show as nothing: fillers, the grapheme joiner and variation selectors. In order.
constexpr CodePointRange UNSEEN[] = {
    {0x0080, 0x009F},   {0x00AD, 0x00AD},   {0x034F, 0x034F},   {0x0600, 0x0605},   {0x061C, 0x061C},
    {0x06DD, 0x06DD},   {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x115F, 0x1160},
    {0x17B4, 0x17B5},   {0x180B, 0x180F},   {0x200B, 0x200F},   {0x2028, 0x202E},   {0x2060, 0x206F},
    {0x3164, 0x3164},   {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},   {0xFFF9, 0xFFFB},
    {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A},
    {0xE0000, 0xE0FFF},
};

// The search finds the first range that does not end before the code point, which needs UNSEEN
// sorted and free of overlaps. 0x200C finds 0x200B to 0x200F and lies in it; 0x2010 finds the
// range from 0x2028, which starts too late.
bool isUnseen(char32_t codePoint) {
    const auto range = std::ranges::lower_bound(UNSEEN, codePoint, {}, &CodePointRange::last);
    return range != std::end(UNSEEN) && range->first <= codePoint;
}

/// The code point of the well-formed UTF-8 sequence at the start of `text`, and its length; a length of 0 where the
/// bytes are not one.
std::pair<char32_t, size_t> decodeUtf8(std::string_view text) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    // The first byte is read unchecked, so `text` must not be empty.
    const unsigned char lead = byte(0);
    const size_t length = lead < 0x80                    ? 1
                          : lead >= 0xC2 && lead <= 0xDF ? 2
                          : lead >= 0xE0 && lead <= 0xEF ? 3
                          : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                         : 0;
    if (length == 0 || length > text.size())
        return {0, 0};
    // The shift leaves the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes.
    // E2 80 A8 gives 2, then 0x80, then 0x2028.
    char32_t codePoint = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return {0, 0};
        codePoint = codePoint << 6 | (byte(i) & 0x3F);
    }
    // Overlong forms, surrogates and what lies beyond the last code point are not UTF-8.
    constexpr char32_t SMALLEST[] = {0, 0, 0x80, 0x800, 0x10000};
    // E0 9F BF, for one, decodes to 0x7FF, below the 0x800 where three bytes begin.
    if (codePoint < SMALLEST[length] || (codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF)
        return {0, 0};
    return {codePoint, length};
}

// Highest digit first. Whatever lies above `digits` digits is dropped, so the caller picks a count
// that holds the value.
void appendHex(std::string& result, uint32_t value, int digits) {
    constexpr std::string_view HEX = "0123456789abcdef";
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        result += HEX[value >> shift & 0xF];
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
    // Taken as unsigned, since in a signed char the bytes from 0x80 up would be negative and count
    // as controls.
    return std::ranges::any_of(text, [](unsigned char c) { return c < 0x20 || c == 0x7F; });
}

std::string printable(std::string_view text, bool keepLineBreaks) {
    std::string result;
    while (!text.empty()) {
        const auto [codePoint, length] = decodeUtf8(text);
        // Only one byte is given up, and decoding resumes at the next: the bytes E2 41 become \xe2
        // followed by A.
        if (length == 0) {
            result += "\\x";
            appendHex(result, static_cast<unsigned char>(text.front()), 2);
            text.remove_prefix(1);
            continue;
        }
        // Tested before the controls, which include the line feed.
        if (codePoint == '\n' && keepLineBreaks)
            result += '\n';
        else if (codePoint < 0x20 || codePoint == 0x7F)
            appendHex(result.append("\\x"), codePoint, 2);
        else if (isUnseen(codePoint))
            appendHex(result.append(codePoint > 0xFFFF ? "\\U" : "\\u"), codePoint, codePoint > 0xFFFF ? 8 : 4);
        else
            result.append(text.substr(0, length));
        text.remove_prefix(length);
    }
    return result;
}

bool isVhdlBasicIdentifier(std::string_view text) {
    constexpr size_t MAX_LENGTH = 512;
    // Emptiness is tested first because front() and back() need a character.
    return !text.empty() && text.size() <= MAX_LENGTH && isLetter(text.front()) && text.back() != '_' &&
           text.find("__") == text.npos &&
           std::ranges::all_of(text, [](char c) { return isLetter(c) || (c >= '0' && c <= '9') || c == '_'; });
}

void checkConfiguredNameLength(std::string_view setting, std::string_view name, const NameLengthLimit& names,
                               std::string_view lineNote) {
    constexpr size_t SHOWN_LENGTH = 32;
    // With a limit of 100 and 20 added, 80 bytes pass and 81 throw.
    if (name.size() <= names.maxLength())
        return;
    // The cut counts bytes and may split a UTF-8 sequence, whose remains printable() then writes
    // as escapes.
    throw std::runtime_error(std::string(setting) + " '" + printable(name.substr(0, SHOWN_LENGTH)) +
                             "...' is too long: " + std::to_string(name.size()) + " characters, and at most " +
                             std::to_string(names.maxLength()) +
                             " are allowed, so that the names made of it stay within " + std::to_string(names.limit) +
                             std::string(lineNote));
}

std::string quoteVhdl(std::string_view text) {
    std::string result = "\"";
    // A quote is appended twice, any other character once: a"b becomes "a""b".
    for (const char c : text)
        result.append(c == '"' ? 2 : 1, c);
    return result + '"';
}

} // namespace tsvl::utils
