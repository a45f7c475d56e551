#pragma once

#include "tsvl/hlim/coreNodes/WordKernels.h"
#include "tsvl/state/BitVectorState.h"

#include <algorithm>

/// How simulation hooks reach the state. Reading through UNCONNECTED_OFFSET touches nothing and gives undefined bits.
namespace tsvl::hlim {

/// Up to 64 bits, from bit `firstBit` on, of the value that lies at `offset`.
[[nodiscard]] inline kernel::Word readWord(const sim::BitVectorState& state, size_t offset, size_t count,
                                           size_t firstBit = 0) {
    if (offset == UNCONNECTED_OFFSET)
        return {};
    return {state.extractNonStraddling(sim::DefaultConfig::VALUE, offset + firstBit, count),
            state.extractNonStraddling(sim::DefaultConfig::DEFINED, offset + firstBit, count)};
}

inline void writeWord(sim::BitVectorState& state, size_t offset, size_t count, kernel::Word word) {
    state.insertNonStraddling(sim::DefaultConfig::VALUE, offset, count, word.value);
    state.insertNonStraddling(sim::DefaultConfig::DEFINED, offset, count, word.defined);
}

/// Writes a value of any width, word by word, from `compute(firstBit, count)`.
template<class Compute>
void writeWords(sim::BitVectorState& state, size_t offset, size_t width, Compute&& compute) {
    constexpr size_t WORD = sim::DefaultConfig::NUM_BITS_PER_BLOCK;
    for (size_t bit = 0; bit < width; bit += WORD) {
        const size_t count = std::min(WORD, width - bit);
        writeWord(state, offset + bit, count, compute(bit, count));
    }
}

/// Repeats a single bit over the range.
inline void fillRange(sim::BitVectorState& state, size_t offset, size_t count, kernel::Word bit) {
    state.setRange(sim::DefaultConfig::VALUE, offset, count, bit.value);
    state.setRange(sim::DefaultConfig::DEFINED, offset, count, bit.defined);
}

/// The value plane keeps its content.
inline void makeUndefined(sim::BitVectorState& state, size_t offset, size_t count) {
    state.setRange(sim::DefaultConfig::DEFINED, offset, count, false);
}

/// Copies `count` bits, from bit `firstBit` on, of the value at `inputOffset`.
inline void copyInput(sim::BitVectorState& state, size_t offset, size_t inputOffset, size_t count,
                      size_t firstBit = 0) {
    if (inputOffset == UNCONNECTED_OFFSET)
        makeUndefined(state, offset, count);
    else
        state.copyRange(offset, state, inputOffset + firstBit, count);
}

/// For `assertValidity`: an internal error if a hook that reads `bitsRead` bits of the input would read beyond its
/// driver. An unconnected input passes.
void checkInputWidth(const BaseNode& node, size_t inputPort, size_t bitsRead);

} // namespace tsvl::hlim
