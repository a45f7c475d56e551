#include "tsvl/hlim/InstancePattern.h"

#include "tsvl/utils/Exceptions.h"

#include <cctype>

namespace tsvl::hlim {
namespace {

std::string toRegularExpression(const std::string& pattern) {
    std::string expression = pattern.starts_with('/') ? "^" : "/";
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char character = pattern[i];
        if (character == '*') {
            const size_t stars = std::min(pattern.find_first_not_of('*', i), pattern.size()) - i;
            expression += stars == 1 ? "[^/]*" : ".*";
            i += stars - 1;
        } else if (std::isalnum(static_cast<unsigned char>(character)) || character == '/' || character == '_') {
            expression += character;
        } else {
            TSVL_DESIGN_FAIL("found invalid character in config filter pattern '" + pattern + "'");
        }
    }
    return expression + '/';
}

} // namespace

InstancePattern::InstancePattern(const std::string& pattern) : m_text(pattern + '/') {
    if (pattern.find('*') != std::string::npos)
        m_expression.emplace(toRegularExpression(pattern), std::regex::ECMAScript | std::regex::optimize);
}

bool InstancePattern::matches(const std::string& instancePath) const {
    const std::string path = instancePath + '/';
    if (m_expression)
        return std::regex_search(path, *m_expression);
    return m_text.starts_with('/') ? path == m_text : path.ends_with(m_text);
}

} // namespace tsvl::hlim
