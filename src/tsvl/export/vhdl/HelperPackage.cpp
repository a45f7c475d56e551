/*
 * Writes the VHDL declarations and bodies of two functions that convert between BOOLEAN and
 * STD_LOGIC.
 */
#include "tsvl/export/vhdl/HelperPackage.h"

#include <ostream>

namespace tsvl::vhdl {
namespace {

// Each signature is kept once for both declaration and body, because VHDL demands that the two
// conform.
constexpr const char* BOOL_TO_STD_LOGIC = "FUNCTION bool2stdlogic(v : BOOLEAN) RETURN STD_LOGIC";
constexpr const char* STD_LOGIC_TO_BOOL = "FUNCTION stdlogic2bool(v : STD_LOGIC) RETURN BOOLEAN";

} // namespace

void HelperPackage::writeDeclarations(std::ostream& stream) const {
    indent(stream, 1) << BOOL_TO_STD_LOGIC << ";\n";
    indent(stream, 1) << STD_LOGIC_TO_BOOL << ";\n";
}

void HelperPackage::writeBody(std::ostream& stream) const {
    indent(stream, 1) << BOOL_TO_STD_LOGIC << " IS\n";
    indent(stream, 1) << "BEGIN\n";
    indent(stream, 2) << "IF v THEN\n";
    indent(stream, 3) << "RETURN '1';\n";
    indent(stream, 2) << "ELSE\n";
    indent(stream, 3) << "RETURN '0';\n";
    indent(stream, 2) << "END IF;\n";
    indent(stream, 1) << "END bool2stdlogic;\n\n";

    indent(stream, 1) << STD_LOGIC_TO_BOOL << " IS\n";
    indent(stream, 1) << "BEGIN\n";
    // Only '1' gives true; the other values, among them 'H' and 'X', give false.
    indent(stream, 2) << "RETURN v = '1';\n";
    indent(stream, 1) << "END stdlogic2bool;\n\n";
}

} // namespace tsvl::vhdl
