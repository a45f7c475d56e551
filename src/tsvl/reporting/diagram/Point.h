#pragma once

namespace tsvl::reporting {

/// In SVG user units; y grows downwards.
struct Point {
    float x = 0;
    float y = 0;
};

} // namespace tsvl::reporting
