#include "tsvl/utils/Text.h"

#include <gmock/gmock.h>

#include <cstdio>

namespace tsvl::utils {
namespace {

std::string utf8(char32_t codePoint) {
    std::string text;
    if (codePoint < 0x80) {
        text += char(codePoint);
    } else if (codePoint < 0x800) {
        text += char(0xC0 | codePoint >> 6);
        text += char(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        text += char(0xE0 | codePoint >> 12);
        text += char(0x80 | (codePoint >> 6 & 0x3F));
        text += char(0x80 | (codePoint & 0x3F));
    } else {
        text += char(0xF0 | codePoint >> 18);
        text += char(0x80 | (codePoint >> 12 & 0x3F));
        text += char(0x80 | (codePoint >> 6 & 0x3F));
        text += char(0x80 | (codePoint & 0x3F));
    }
    return text;
}

std::string escaped(char32_t codePoint) {
    char text[16];
    if (codePoint < 0x80)
        std::snprintf(text, sizeof text, "\\x%02x", unsigned(codePoint));
    else if (codePoint <= 0xFFFF)
        std::snprintf(text, sizeof text, "\\u%04x", unsigned(codePoint));
    else
        std::snprintf(text, sizeof text, "\\U%08x", unsigned(codePoint));
    return text;
}

TEST(Text, PrintableEscapesWhatBreaksReordersOrHidesTextAndNothingNextToIt) {
    // Each range that is escaped. The code points just outside show as they are, but where a neighbouring range
    // begins or ends there.
    const std::pair<char32_t, char32_t> escapedRanges[] = {
        {0x00, 0x1F},       // controls, line feed and tab among them
        {0x7F, 0x9F},       // delete, and the controls of the upper range, the next line among them
        {0xAD, 0xAD},       // soft hyphen
        {0x34F, 0x34F},     // grapheme joiner
        {0x600, 0x605},     // signs that span the number after them
        {0x61C, 0x61C},     // Arabic letter mark
        {0x6DD, 0x6DD},     // end of ayah
        {0x70F, 0x70F},     // Syriac abbreviation mark
        {0x890, 0x891},     // Arabic pound and piastre marks
        {0x8E2, 0x8E2},     // disputed end of ayah
        {0x115F, 0x1160},   // Hangul fillers
        {0x17B4, 0x17B5},   // Khmer inherent vowels
        {0x180B, 0x180F},   // Mongolian variation selectors and vowel separator
        {0x200B, 0x200F},   // zero-width space, non-joiner and joiner, direction marks
        {0x2028, 0x202E},   // line and paragraph separators, embeddings and overrides
        {0x2060, 0x206F},   // word joiner, invisible operators, isolates, deprecated format characters
        {0x3164, 0x3164},   // Hangul filler
        {0xFE00, 0xFE0F},   // variation selectors
        {0xFEFF, 0xFEFF},   // byte order mark
        {0xFFA0, 0xFFA0},   // halfwidth Hangul filler
        {0xFFF9, 0xFFFB},   // interlinear annotation
        {0x110BD, 0x110BD}, // Kaithi number sign
        {0x110CD, 0x110CD}, // Kaithi number sign above
        {0x13430, 0x1343F}, // Egyptian hieroglyph format controls
        {0x1BCA0, 0x1BCA3}, // shorthand format controls
        {0x1D173, 0x1D17A}, // musical symbol format controls
        {0xE0000, 0xE0FFF}, // tags and variation selectors supplement
    };
    const auto isEscaped = [&](char32_t codePoint) {
        return std::ranges::any_of(
            escapedRanges, [&](const auto& range) { return range.first <= codePoint && codePoint <= range.second; });
    };
    for (const auto& [first, last] : escapedRanges) {
        for (const char32_t inside : {first, last})
            EXPECT_EQ(printable("a" + utf8(inside) + "b"), "a" + escaped(inside) + "b") << escaped(inside);
        for (const char32_t outside : {first - 1, last + 1}) {
            if (first != 0 && !isEscaped(outside)) {
                EXPECT_EQ(printable("a" + utf8(outside) + "b"), "a" + utf8(outside) + "b") << escaped(outside);
            }
        }
    }
    EXPECT_EQ(printable(" ~\u00e9\u00a0\U0001f600\U0010ffff"), " ~\u00e9\u00a0\U0001f600\U0010ffff");
}

TEST(Text, PrintableWritesEachByteThatIsNoUtf8AsAnEscape) {
    const std::pair<std::string, std::string> cases[] = {
        {"\x80", "\\x80"},                            // a lone continuation
        {"\xc3", "\\xc3"},                            // cut short at the end
        {"\xc3(", "\\xc3("},                          // cut short before a character
        {"\xe2\x80", "\\xe2\\x80"},                   // a line separator cut short
        {"\xc0\x80", "\\xc0\\x80"},                   // overlong: 2 bytes for 1
        {"\xc1\xbf", "\\xc1\\xbf"},                   // overlong: 2 bytes for 1
        {"\xe0\x9f\xbf", "\\xe0\\x9f\\xbf"},          // overlong: 3 bytes for 2
        {"\xf0\x8f\xbf\xbf", "\\xf0\\x8f\\xbf\\xbf"}, // overlong: 4 bytes for 3
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},          // the first surrogate
        {"\xed\xbf\xbf", "\\xed\\xbf\\xbf"},          // the last surrogate
        {"\xed\x9f\xbf", "\xed\x9f\xbf"},             // U+D7FF, just below them
        {"\xee\x80\x80", "\xee\x80\x80"},             // U+E000, just above them
        {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"}, // past the last code point
        {"\xf5\x80\x80\x80", "\\xf5\\x80\\x80\\x80"}, // a lead byte that never begins one
        {"\xff", "\\xff"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(printable(text), expected) << expected;
}

TEST(Text, PrintableKeepsLineFeedsOnlyWhereAMessageHasSeveralLines) {
    EXPECT_EQ(printable("a\nb\r\u2028c"), "a\\x0ab\\x0d\\u2028c");
    EXPECT_EQ(printable("a\nb\r\u2028c", /*keepLineBreaks=*/true), "a\nb\\x0d\\u2028c");
    EXPECT_EQ(printable(printable("\u2029\x01")), "\\u2029\\x01");
}

} // namespace
} // namespace tsvl::utils
