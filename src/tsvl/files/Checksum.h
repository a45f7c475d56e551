#pragma once

#include <cstdint>
#include <string_view>

namespace tsvl::utils {

/// The checksum of `bytes`, and of the first `size` bytes of the file open as `fd`: 0 is never given. Returns 0 where
/// the file cannot be read, or is shorter. It tells a content from another, and a whole record from one cut short or
/// damaged; docs/architecture.md gives it step by step.
[[nodiscard]] uint64_t checksumOf(std::string_view bytes);
[[nodiscard]] uint64_t checksumOfFile(int fd, uint64_t size);

} // namespace tsvl::utils
