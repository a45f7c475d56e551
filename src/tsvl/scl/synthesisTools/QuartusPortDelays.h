#pragma once

#include <iosfwd>

namespace tsvl::vhdl {
class AST;
}

namespace tsvl {

/// One line of SDC for each pin and reset of the top entity: a delay of a third of the period, or half for a reset,
/// against the clock pin of a register behind the port. Where no single clock is behind it, a comment says so.
void writeQuartusPortDelays(const vhdl::AST& ast, std::ostream& stream);

} // namespace tsvl
