#pragma once

#include <string>

namespace tsvl::hlim {

/// A key of the "instance" settings, which selects node groups by their instance paths.
///
/// Without "*" it names a whole path if it starts with "/", and otherwise the end of one. With "*", which stands for
/// any text within one level, or "**", which spans levels, it also selects everything below a group that it matches.
class InstancePattern {
public:
    /// A design error if a pattern with "*" holds anything but letters, digits, "_" and "/".
    explicit InstancePattern(const std::string& pattern);

    [[nodiscard]] bool matches(const std::string& instancePath) const;

private:
    /// Widened by "**" where the pattern leaves an end open, so that it must cover a path and its closing "/".
    std::string m_wholePathPattern;
};

} // namespace tsvl::hlim
