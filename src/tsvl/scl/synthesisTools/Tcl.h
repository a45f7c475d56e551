#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

namespace tsvl::vhdl {
class AST;
}

/// What the writers of the vendors' files share. Scripts, project settings and constraints are all Tcl.
namespace tsvl {

/// `text` as it has to stand between double quotes, also where these lie within braces.
[[nodiscard]] std::string escapeTcl(std::string_view text);

/// `word` as one Tcl argument. Plain words come back unchanged, so ordinary scripts stay readable. `prefix` and
/// `suffix` are Tcl that becomes part of the argument as it is, such as "$directory/".
[[nodiscard]] std::string quoteTcl(std::string_view word, std::string_view prefix = {}, std::string_view suffix = {});

/// `name` followed by the text `tail`, such as "[*]" or "[0]|clk", as one Tcl argument: the brackets reach the command
/// as they are, where a vendor's shell would otherwise run what lies between them.
[[nodiscard]] std::string quoteTclName(std::string_view name, std::string_view tail);

/// One "create_clock" for each clock port of the top entity.
void writeCreateClock(const vhdl::AST& ast, std::ostream& stream);

} // namespace tsvl
