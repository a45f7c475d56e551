#pragma once

#include "tsvl/hlim/coreNodes/ClockLineNode.h"

namespace tsvl::hlim {

/// The level of a clock's reset line, whichever level is the active one.
class Node_ClkRst2Signal : public ClockLineNode<Node_ClkRst2Signal> {
public:
    [[nodiscard]] std::string getTypeName() const override { return "clkrst2signal"; }
    [[nodiscard]] std::string getOutputName(size_t) const override { return "rst"; }

    void simulateResetChange(sim::SimulatorCallbacks& callbacks, sim::BitVectorState& state,
                             const size_t* internalOffsets, const size_t* outputOffsets, size_t clockPort,
                             bool resetHigh, ResetValueSource& resetValues) const override;

    [[nodiscard]] std::string attemptInferOutputName(size_t outputPort) const override;
};

} // namespace tsvl::hlim
