#pragma once

#include "tsvl/frontend/BVec.h"

namespace tsvl {

/// The symbols of `word` in reverse order. An incomplete top symbol is first completed by the word's expansion policy.
[[nodiscard]] BVec swapEndian(const BVec& word, BitWidth symbolWidth);

/// Swaps the symbols within each word; the words keep their places. Both must divide evenly.
[[nodiscard]] BVec swapEndian(const BVec& words, BitWidth symbolWidth, BitWidth wordWidth);

} // namespace tsvl
