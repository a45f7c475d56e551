#pragma once

#include "tsvl/frontend/tech/TechnologyMappingPattern.h"

namespace tsvl::scl::arch {

class FPGADevice;

/// Hands each memory to the kind that the device's catalogue selects for it, and records that kind as the properties
/// "type" and "primitive" of the enclosing group. What the kind declines is left to the generic pattern.
class EmbeddedMemoryPattern : public TechnologyMappingPattern {
public:
    explicit EmbeddedMemoryPattern(const FPGADevice& device) : m_targetDevice(device) {}

private:
    bool scopedAttemptApply(hlim::NodeGroup* nodeGroup) const override;

    const FPGADevice& m_targetDevice;
};

} // namespace tsvl::scl::arch
