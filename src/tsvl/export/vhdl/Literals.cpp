/*
 * Turns bit values into VHDL literals in two steps: the value is streamed out as digits, and the
 * digits are then quoted or mapped to a boolean, depending on the type that the context expects.
 */
#include "tsvl/export/vhdl/Literals.h"

#include "tsvl/hlim/coreNodes/Node_Constant.h"
#include "tsvl/state/BitVectorState.h"

#include <sstream>

namespace tsvl::vhdl {

std::string formatLiteral(std::string_view digits, VHDLDataType context) {
    if (isVector(context))
        return '"' + std::string(digits) + '"';
    TSVL_CHECK(digits.size() == 1);
    if (context == VHDLDataType::STD_LOGIC)
        return {'\'', digits.front(), '\''};
    // Without this check, the next line would turn an undefined bit into false.
    TSVL_CHECK(digits != "X");
    return digits == "1" ? "true" : "false";
}

std::string formatDigits(const sim::BitVectorState& value) {
    std::ostringstream digits;
    digits << value;
    return std::move(digits).str();
}

std::string formatConstant(const hlim::Node_Constant& constant, VHDLDataType context) {
    return formatLiteral(formatDigits(constant.getValue()), context);
}

} // namespace tsvl::vhdl
