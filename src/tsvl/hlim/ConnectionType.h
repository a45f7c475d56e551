#pragma once

#include <cstddef>
#include <cstdint>

namespace tsvl::hlim {

/// The type of the value that a node output carries.
struct ConnectionType {
    enum Interpretation : uint32_t {
        BOOL,
        BITVEC,
        DEPENDENCY ///< Orders two nodes and carries no data.
    };

    Interpretation interpretation = BOOL;
    size_t width = 0;

    bool operator==(const ConnectionType&) const = default;
};

} // namespace tsvl::hlim
