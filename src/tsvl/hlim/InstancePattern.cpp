/*
 * Turns an instance pattern into one that must cover a whole path, then tests paths against it.
 * The constructor widens the pattern once through toWholePathPattern, and matches() runs
 * matchesWhole on the stored result. Pattern and path both get a closing "/", so the last level
 * ends as the others do.
 */
#include "tsvl/hlim/InstancePattern.h"

#include "tsvl/utils/Exceptions.h"
#include "tsvl/utils/Text.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

namespace tsvl::hlim {
namespace {

bool isAllowedBesideStars(unsigned char character) {
    return std::isalnum(character) || character == '/' || character == '_' || character == '*';
}

std::string toWholePathPattern(const std::string& pattern) {
    const std::string closed = pattern + '/';
    if (pattern.find('*') == std::string::npos)
        return closed.starts_with('/') ? closed : "**" + closed;

    if (!std::ranges::all_of(pattern, isAllowedBesideStars))
        TSVL_DESIGN_FAIL("found invalid character in config filter pattern '" + utils::printable(pattern) + "'");
    return (pattern.starts_with('/') ? "" : "**/") + closed + "**";
}

bool matchesWhole(std::string_view pattern, std::string_view text) {
    // A regular expression would backtrack without bound, and overflow the stack on a long pattern. Instead,
    // reached[i] tells whether the part of the pattern seen so far matches the first i characters.
    std::vector<bool> reached(text.size() + 1);
    reached[0] = true;
    for (; !pattern.empty(); pattern.remove_prefix(1)) {
        if (pattern.starts_with('*')) {
            const bool spansLevels = pattern.starts_with("**");
            // Going upwards lets a position set here feed the next, so one star covers any length.
            for (size_t i = 0; i < text.size(); ++i)
                if (reached[i] && (spansLevels || text[i] != '/'))
                    reached[i + 1] = true;
        } else {
            // Going downwards reads reached[i] before this pattern character overwrites it.
            for (size_t i = text.size(); i-- > 0;)
                reached[i + 1] = reached[i] && text[i] == pattern.front();
            reached[0] = false;
        }
    }
    return reached.back();
}

} // namespace

InstancePattern::InstancePattern(const std::string& pattern) : m_wholePathPattern(toWholePathPattern(pattern)) {}

bool InstancePattern::matches(const std::string& instancePath) const {
    return matchesWhole(m_wholePathPattern, instancePath + '/');
}

} // namespace tsvl::hlim
