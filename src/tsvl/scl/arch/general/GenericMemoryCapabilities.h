#pragma once

#include "tsvl/frontend/tech/TechnologyCapabilities.h"

namespace tsvl::scl::arch {

class FPGADevice;

/// Answers memory requests with the registers of the kind that the memory will later be mapped onto.
class GenericMemoryCapabilities : public MemoryCapabilities {
public:
    explicit GenericMemoryCapabilities(const FPGADevice& device) : m_targetDevice(device) {}

    [[nodiscard]] Choice select(hlim::NodeGroup* group, const Request& request) const override;

private:
    const FPGADevice& m_targetDevice;
};

} // namespace tsvl::scl::arch
