#pragma once

#include <sstream>
#include <string>

namespace tsvl {

/// The comment of the next node that is created on this thread.
class Comments {
public:
    Comments() = delete;

    [[nodiscard]] static std::stringstream& instance();

    /// Takes the pending text and leaves the stream empty.
    static std::string retrieve();
};

} // namespace tsvl
