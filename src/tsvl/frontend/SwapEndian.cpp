/*
 * Reverses symbol order by rewiring bits. The single-word form builds one rewire node; the
 * multi-word form slices its input, calls the single-word form on each slice and packs the results
 * again.
 */
#include "tsvl/frontend/SwapEndian.h"

#include "tsvl/frontend/NodeBuilders.h"
#include "tsvl/frontend/Pack.h"
#include "tsvl/utils/BitManipulation.h"
#include "tsvl/utils/Exceptions.h"

namespace tsvl {

BVec swapEndian(const BVec& word, BitWidth symbolWidth) {
    TSVL_DESIGN_CHECK(symbolWidth != 0_b, "A symbol can not be 0 bits wide.");
    const size_t numSymbols = utils::divideRoundingUp(word.size(), symbolWidth.bits());
    // The reversal needs whole symbols: 20 bits with 8-bit symbols make 3 symbols, so the word
    // grows to 24 bits.
    const SignalReadPort completed = word.readPort().expand(symbolWidth * numSymbols, hlim::ConnectionType::BITVEC);

    hlim::RewireOperation recipe;
    // Taken from the top down: for those 24 bits the ranges start at 16, 8 and 0.
    for (size_t symbol = numSymbols; symbol-- > 0;)
        recipe.addInput(0, symbol * symbolWidth.bits(), symbolWidth.bits());
    hlim::Node_Rewire* rewire = makeRewireNode({completed});
    rewire->setOp(std::move(recipe));

    BVec swapped{SignalReadPort(rewire)};
    if (!word.getName().empty())
        swapped.setName(std::string(word.getName()) + "_swapped");
    return swapped;
}

BVec swapEndian(const BVec& words, BitWidth symbolWidth, BitWidth wordWidth) {
    const uint64_t numWords = words.getWidth() / wordWidth;
    TSVL_DESIGN_CHECK(wordWidth.divisibleBy(symbolWidth), "A word must consist of whole symbols.");

    internal::PackVisitor swapped;
    for (uint64_t index = 0; index < numWords; ++index)
        swapped.collect(swapEndian(words(Selection::symbol(static_cast<int64_t>(index), wordWidth)), symbolWidth));
    return swapped.concatenate();
}

} // namespace tsvl
