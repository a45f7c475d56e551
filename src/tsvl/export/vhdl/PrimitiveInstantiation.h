#pragma once

#include "tsvl/export/vhdl/BaseGrouping.h"

namespace tsvl::vhdl {

/// A clock or reset port of a vendor primitive, and the clock of the slot that it belongs to.
struct PrimitiveClockPort {
    std::string name;
    const hlim::Clock* clock;
    bool isReset;
};

/// Slot by slot, the clock before the reset.
[[nodiscard]] std::vector<PrimitiveClockPort> getClockPorts(const hlim::Node_External& primitive);

/// The statement that instantiates a vendor primitive in `parent`. Its vector ports are of type STD_LOGIC_VECTOR.
void writePrimitiveInstantiation(std::ostream& stream, int indentation, const BaseGrouping& parent,
                                 const hlim::Node_External& primitive, const std::string& label);

} // namespace tsvl::vhdl
