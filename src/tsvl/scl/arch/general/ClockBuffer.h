#pragma once

#include "tsvl/frontend/tech/TechnologyMappingPattern.h"
#include "tsvl/scl/arch/general/VendorPrimitive.h"

namespace tsvl::scl::arch {

/// A primitive that puts its one input onto a global clock network.
class ClockBuffer : public VendorPrimitive {
public:
    using VendorPrimitive::connectInput;
    /// The output takes the driver's type, which is an error once it has consumers of another.
    void connectInput(hlim::NodePort driver);
    void connectInput(const Bit& bit) { connectInput(bit.readPort()); }

    /// There is one port each way, so the index does not matter.
    [[nodiscard]] std::string getInputName(size_t) const override { return VendorPrimitive::getInputName(0); }
    [[nodiscard]] std::string getOutputName(size_t) const override { return VendorPrimitive::getOutputName(0); }
    [[nodiscard]] std::string attemptInferOutputName(size_t outputPort) const override;

protected:
    using VendorPrimitive::VendorPrimitive;
};

/// Exports a clock buffer in place of each group named "scl_globalBuffer" that a bit named "globalBufferPlaceholder"
/// enters and leaves. The simulation goes on running the group's own logic.
class ClockBufferPattern : public TechnologyMappingPattern {
protected:
    explicit ClockBufferPattern(std::string_view missingOutputHint) : m_missingOutputHint(missingOutputHint) {}

    [[nodiscard]] virtual ClockBuffer* createBuffer() const = 0;

private:
    bool scopedAttemptApply(hlim::NodeGroup* nodeGroup) const final;

    std::string m_missingOutputHint;
};

} // namespace tsvl::scl::arch
