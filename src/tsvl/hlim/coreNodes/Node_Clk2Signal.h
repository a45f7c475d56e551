#pragma once

#include "tsvl/hlim/coreNodes/ClockLineNode.h"

namespace tsvl::hlim {

/// The clock line itself. It is not simulated: the output stays undefined.
class Node_Clk2Signal : public ClockLineNode<Node_Clk2Signal> {
public:
    [[nodiscard]] std::string getTypeName() const override { return "clk2signal"; }
    [[nodiscard]] std::string getOutputName(size_t) const override { return "clk"; }
};

} // namespace tsvl::hlim
