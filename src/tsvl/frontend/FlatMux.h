#pragma once

#include "tsvl/frontend/BVec.h"
#include "tsvl/frontend/Bit.h"

/// A flat array is a vector of equally wide elements, one for each value of a selector, element 0 lowest.
namespace tsvl {

/// The selected element, built in an area "flat_mux". An array that can't be cut evenly is a design error.
[[nodiscard]] BVec muxFlat(const BVec& selector, const BVec& flat_array);
[[nodiscard]] BVec muxFlat(const Bit& selector, const BVec& flat_array);

/// A flat array of bits in which the selected one is `value` and all others are `defaultValue`.
[[nodiscard]] BVec demuxFlat(const BVec& selector, const Bit& value, const Bit& defaultValue);

/// One-hot: bit i is 1 exactly when the selector is i.
[[nodiscard]] BVec decoder(const BVec& selector);

} // namespace tsvl
