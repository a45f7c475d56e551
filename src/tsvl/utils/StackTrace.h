#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

namespace tsvl::utils {

/// A captured call stack. Every graph node holds one, so only raw addresses are kept; names are looked up on printing.
class StackTrace {
public:
    /// Keeps at most `maxDepth` frames, after dropping the innermost `skip`; with 1 the caller comes first.
    void record(size_t maxDepth, size_t skip) noexcept;

    /// One text a frame, innermost first. A frame without an exported symbol has an empty name.
    [[nodiscard]] std::vector<std::string> formatEntries() const;

private:
    std::vector<const void*> m_frames;
};

std::ostream& operator<<(std::ostream& stream, const StackTrace& trace);

} // namespace tsvl::utils
