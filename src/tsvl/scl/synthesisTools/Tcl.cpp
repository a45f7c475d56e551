/*
 * Escapes and quotes text for the Tcl files of the vendors, and writes the clock definitions. The
 * other quoting functions build on escapeTcl, so the set of special characters is defined in one
 * place.
 */
#include "tsvl/scl/synthesisTools/Tcl.h"

#include "tsvl/export/SynthesisTool.h"
#include "tsvl/export/vhdl/AST.h"
#include "tsvl/export/vhdl/Entity.h"

#include <ostream>

namespace tsvl {

std::string escapeTcl(std::string_view text) {
    constexpr std::string_view SPECIAL = R"(\"$[]{})";
    std::string escaped;
    for (const char c : text) {
        // Control characters become three octal digits: a line feed, 10, gives \012. The fixed
        // length keeps a digit that follows from being read as part of the number.
        if (static_cast<unsigned char>(c) < ' ')
            escaped += {'\\', '0', char('0' + c / 8), char('0' + c % 8)};
        else if (SPECIAL.find(c) != std::string_view::npos)
            escaped += {'\\', c};
        else
            escaped += c;
    }
    return escaped;
}

std::string quoteTcl(std::string_view word, std::string_view prefix, std::string_view suffix) {
    const std::string escaped = escapeTcl(word);
    // An empty word needs quotes, or the argument would vanish. The blank, ";" and "#" are
    // harmless between quotes and are therefore not escaped, but they rule out a bare word.
    const bool isPlain = !word.empty() && escaped == word && word.find_first_of(" ;#") == std::string_view::npos;
    const std::string argument = std::string(prefix).append(escaped).append(suffix);
    return isPlain ? argument : '"' + argument + '"';
}

// The tail is escaped beforehand because quoteTcl leaves a suffix as it is: "a" with "[*]" gives
// a\[*\].
std::string quoteTclName(std::string_view name, std::string_view tail) {
    return quoteTcl(name, {}, escapeTcl(tail));
}

void writeCreateClock(const vhdl::AST& ast, std::ostream& stream) {
    const vhdl::Entity& top = *ast.getRootEntity();
    for (const hlim::Clock* clock : top.getInputClocks())
        stream << "create_clock -period " << SynthesisTool::formatPeriod(*clock) << " [get_ports "
               << quoteTcl(top.getNamespaceScope().getClockName(clock).name) << "]\n";
}

} // namespace tsvl
