/*
 * Declares the node for a BUFG and the pattern that supplies it; createBuffer is private, so a
 * buffer is requested through ClockBufferPattern, which also receives the text for a missing
 * output.
 */
#pragma once

#include "tsvl/scl/arch/general/ClockBuffer.h"

namespace tsvl::scl::arch::xilinx {

/// The global clock buffer of Xilinx devices.
class BUFG : public ClockBuffer {
public:
    BUFG();

    [[nodiscard]] std::unique_ptr<BaseNode> cloneUnconnected() const override { return cloneAs<BUFG>(); }
};

class BUFGPattern : public ClockBufferPattern {
public:
    BUFGPattern()
        : ClockBufferPattern("Missing output for global buffer, probably because not yet implemented for bundles!") {}

private:
    [[nodiscard]] ClockBuffer* createBuffer() const override;
};

} // namespace tsvl::scl::arch::xilinx
