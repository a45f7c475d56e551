/*
 * Declares a clock buffer node and the pattern that supplies it, leaving all other behaviour to
 * the general clock buffer classes.
 */
#pragma once

#include "tsvl/scl/arch/general/ClockBuffer.h"

namespace tsvl::scl::arch::intel {

/// The global clock buffer of Intel devices.
class GLOBAL : public ClockBuffer {
public:
    GLOBAL();

    [[nodiscard]] std::unique_ptr<BaseNode> cloneUnconnected() const override { return cloneAs<GLOBAL>(); }
};

class GLOBALPattern : public ClockBufferPattern {
public:
    // The text is the message for a buffer whose output is missing.
    GLOBALPattern() : ClockBufferPattern("Missing output for global buffer!") {}

private:
    [[nodiscard]] ClockBuffer* createBuffer() const override;
};

} // namespace tsvl::scl::arch::intel
