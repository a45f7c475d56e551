/*
 * Computes the result of one operation on words of 64 value bits and 64 defined bits. `compute`
 * selects the kernel at compile time, loads the operands from the state and returns the result
 * without storing it. The caller passes in the old result word, which registers need to hold their
 * content and some kernels need to form an undefined result.
 */
#pragma once

#include "tsvl/hlim/coreNodes/Node_Register.h"
#include "tsvl/hlim/coreNodes/WordKernels.h"
#include "tsvl/simulation/Operation.h"

#include <bit>
#include <span>

namespace tsvl::sim {

using hlim::kernel::Word;

/// The two planes of a state, addressed by word.
struct StateWords {
    uint64_t* value;
    uint64_t* defined;

    [[nodiscard]] Word load(uint32_t word) const { return {value[word], defined[word]}; }
    void store(uint32_t word, Word content) const {
        value[word] = content.value;
        defined[word] = content.defined;
    }
};

// Operand 0 is the selector, and at least one data word must follow. A defined selector past the
// end gives an undefined word, such as 3 with three data words. A partly undefined one merges all
// data words, including those that its defined bits rule out.
[[nodiscard]] inline Word multiplex(StateWords words, std::span<const Operand> operands, Word previous) {
    const Word selector = words.load(operands[0].word);
    const std::span<const Operand> data = operands.subspan(1);
    if (selector.defined == operands[0].mask)
        return selector.value < data.size() ? words.load(data[selector.value].word) : hlim::kernel::undefined(previous);

    Word result = words.load(data[0].word);
    for (const Operand& other : data.subspan(1))
        result = hlim::kernel::agree(result, words.load(other.word));
    return result;
}

// To move bits 8 to 15 of a source to bits 0 to 7, a piece has rotation 56 and mask 0xFF. Both
// planes move alike, so a bit keeps its definedness. The masks of the pieces should not overlap,
// as their bits are combined by OR.
[[nodiscard]] inline Word gather(StateWords words, std::span<const Operand> pieces) {
    Word result;
    for (const Operand& piece : pieces) {
        const Word source = words.load(piece.word);
        result.value |= std::rotl(source.value, int(piece.rotation)) & piece.mask;
        result.defined |= std::rotl(source.defined, int(piece.rotation)) & piece.mask;
    }
    return result;
}

// Works on whole words, so the flags for reset and enable apply to the full register word. To hold
// is to return the old word, which leaves the state unchanged.
[[nodiscard]] inline Word clockRegister(Word data, Word enable, Word inReset, Word resetValue, Word previous) {
    using enum hlim::Node_Register::EdgeAction;
    switch (hlim::Node_Register::edgeAction(inReset.value, enable.value, enable.defined)) {
    case LOAD: return data;
    case INVALIDATE: return hlim::kernel::undefined(previous);
    case RESET: return resetValue;
    case HOLD: break;
    }
    return previous;
}

/// The result of an operation on words, whose result word holds `previous`.
template<Opcode opcode>
[[nodiscard]] Word compute(StateWords words, std::span<const Operand> operands, uint64_t mask, Word previous) {
    namespace kernel = hlim::kernel;
    using enum Opcode;
    const auto in = [&](size_t index) { return words.load(operands[index].word); };

    // The comparisons and casts rely on the order of `Opcode`: LT is two after EQ and so becomes
    // the third comparison of the node. Inserting an opcode inside a group shifts that mapping.
    // NOT has one operand, so a second must not be loaded.
    if constexpr (opcode <= NOT)
        return kernel::logic(hlim::Node_Logic::Op(opcode), in(0), opcode == NOT ? Word{} : in(1), mask);
    else if constexpr (opcode <= REM)
        return kernel::arithmetic(hlim::Node_Arithmetic::Op(size_t(opcode) - size_t(ADD)), in(0), operands[0].mask,
                                  in(1), operands[1].mask, mask, previous);
    else if constexpr (opcode <= GEQ)
        return kernel::compare(hlim::Node_Compare::Op(size_t(opcode) - size_t(EQ)), in(0), operands[0].mask, in(1),
                               operands[1].mask, previous);
    else if constexpr (opcode == SELECT)
        return kernel::select(in(0), in(1), in(2));
    else if constexpr (opcode == MULTIPLEX)
        return multiplex(words, operands, previous);
    else if constexpr (opcode == GATHER_1 || opcode == GATHER_2)
        return gather(words, operands.first(opcode == GATHER_1 ? 1 : 2));
    else if constexpr (opcode == GATHER)
        return gather(words, operands);
    else if constexpr (opcode == UNDEFINE)
        return kernel::undefined(previous);
    else
        return clockRegister(in(0), in(1), in(2), in(3), previous);
}

} // namespace tsvl::sim
