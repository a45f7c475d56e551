#pragma once

#include "tsvl/utils/Text.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace tsvl::utils {

/// A file that could not be opened, or not written in full.
class FileError : public std::runtime_error {
public:
    FileError(std::filesystem::path path, const std::string& message, std::string reason)
        : std::runtime_error(reason.empty() ? message : message + ": " + reason), m_path(std::move(path)),
          m_reason(std::move(reason)) {}

    /// The file, or the folder, at fault.
    [[nodiscard]] const std::filesystem::path& path() const { return m_path; }
    /// Why, in the system's words where it gave any: "Permission denied". May be empty.
    [[nodiscard]] const std::string& reason() const { return m_reason; }

private:
    std::filesystem::path m_path;
    std::string m_reason;
};

/// The system's words for `error`, an errno value: "No space left on device".
[[nodiscard]] inline std::string systemReason(int error) {
    return std::generic_category().message(error);
}

/// The reason that `error` gives at `path`: "'path': Permission denied".
[[nodiscard]] inline std::string reasonAt(const std::filesystem::path& path, int error) {
    return '\'' + printable(path.string()) + "': " + systemReason(error);
}

} // namespace tsvl::utils
