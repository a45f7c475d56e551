#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tsvl::hlim {

/// One piece of a rewire node's output. `inputIdx` and `inputOffset` are 0 for a constant piece.
struct OutputRange {
    enum Source : uint32_t { INPUT, CONST_ZERO, CONST_ONE };

    size_t subwidth = 0;
    Source source = INPUT;
    size_t inputIdx = 0;
    size_t inputOffset = 0;

    bool operator==(const OutputRange&) const = default;
};

/// The recipe of a rewire node: the pieces of its output, least significant first.
struct RewireOperation {
    std::vector<OutputRange> ranges;

    /// Both append nothing for a width of 0.
    RewireOperation& addInput(size_t inputIdx, size_t inputOffset, size_t width);
    RewireOperation& addConstant(OutputRange::Source type, size_t width);

    /// Whether the recipe is a single bit of input 0, whose index then goes to `bitIndex`.
    [[nodiscard]] bool isBitExtract(size_t& bitIndex) const;

    [[nodiscard]] size_t getWidth() const;
};

} // namespace tsvl::hlim
