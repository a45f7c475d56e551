#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tsvl::sim {

/// A value inside a simulator, seen in place: look it up once, then read its words at every commit.
/// Words are least significant first, and bits at or above `width` are 0 in both planes.
struct ValueView {
    std::span<const uint64_t> value;
    std::span<const uint64_t> defined;
    size_t width = 0;
};

} // namespace tsvl::sim
