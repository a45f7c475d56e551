#pragma once

#include <span>
#include <string_view>

namespace tsvl::reporting {

/// A file compiled into the program.
struct Resource {
    std::string_view path; ///< Relative to the documentation's directory.
    std::string_view bytes;
};

/// The web assets listed in this folder's CMakeLists.txt.
[[nodiscard]] std::span<const Resource> embeddedResources();

} // namespace tsvl::reporting
