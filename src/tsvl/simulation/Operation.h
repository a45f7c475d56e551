#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace tsvl::sim {

/// What an operation computes. The first three groups repeat the operations of their nodes, in the same order.
enum class Opcode : uint8_t {
    // clang-format off
    AND, NAND, OR, NOR, XOR, XNOR, NOT,
    ADD, SUB, MUL, DIV, REM,
    EQ, NEQ, LT, GT, LEQ, GEQ,
    // clang-format on
    SELECT,    ///< A one-bit selector and two data words.
    MULTIPLEX, ///< Any selector and any number of data words.
    GATHER_1,  ///< The union of one, two or any number of operands, each rotated and then masked.
    GATHER_2,
    GATHER,
    UNDEFINE, ///< Clears the defined plane.
    REGISTER, ///< A clock edge, from the latched data, the latched enable, the reset flag and the reset value.
    ROUTINE,
    COUNT
};

/// A word of the state, as an operation reads it.
struct Operand {
    uint32_t word = 0;
    uint32_t rotation = 0; ///< To the left.
    uint64_t mask = 0;     ///< The bits that count.
};

/// The work of a node that does not divide into words. Returns whether its results may have changed.
using Routine = std::function<bool()>;

/// Operations run in phases: the logic, the latching of the registers' inputs, and one for each edge of a clock pin.
using Phase = size_t;
inline constexpr Phase LOGIC_PHASE = 0;
inline constexpr Phase LATCH_PHASE = 1;

[[nodiscard]] constexpr Phase edgePhase(size_t clockPin, bool rising) {
    return 2 + 2 * clockPin + rising;
}

/// One operation of the flat program, as the compiler describes it. Unless it is a routine, it has a single result.
/// Running it again on the same operands must change nothing, for it only runs when one of them has changed.
struct Operation {
    Phase phase = LOGIC_PHASE;
    Opcode opcode = Opcode::ROUTINE;
    std::vector<Operand> operands{};
    std::vector<uint32_t> results{};
    uint64_t mask = 0; ///< The bits of the result.
    Routine routine{};
};

} // namespace tsvl::sim
