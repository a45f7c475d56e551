#pragma once

#include "tsvl/scl/arch/general/FPGADevice.h"

namespace tsvl::scl::arch::intel {

/// Whether a part number is one of that family.
[[nodiscard]] bool parseAgilexDeviceString(const std::string& device);
[[nodiscard]] bool parseArria10DeviceString(const std::string& device);
[[nodiscard]] bool parseStratix10DeviceString(const std::string& device);
[[nodiscard]] bool parseMax10DeviceString(const std::string& device);
/// Also tells the variant: 'X' for GX, 'L' for LP.
[[nodiscard]] std::optional<char> parseCyclone10DeviceString(const std::string& device);

/// An Agilex, Arria 10, Stratix 10, Cyclone 10 or MAX 10. Only a custom composition has eSRAM.
class IntelDevice : public FPGADevice {
public:
    IntelDevice();

    void setupAgilex() { setupFamily("Agilex"); }
    void setupArria10() { setupFamily("Arria 10"); }
    void setupStratix10() { setupFamily("Stratix 10"); }
    void setupCyclone10() { setupFamily("Cyclone 10"); }
    void setupMax10() { setupFamily("MAX 10"); }
};

} // namespace tsvl::scl::arch::intel
