#pragma once

#include "tsvl/scl/arch/general/FPGADevice.h"

namespace tsvl::scl::arch::xilinx {

/// Whether a part number is one of that family.
[[nodiscard]] bool parseZynq7DeviceString(const std::string& device);
/// Also tells the series: 'K' for Kintex, 'V' for Virtex.
[[nodiscard]] std::optional<char> parseUltrascaleDeviceString(const std::string& device);

/// A device of the families "Zynq7" (the default), "Kintex Ultrascale" and "Virtex Ultrascale". Zynq7 is given no block
/// RAM, so there even the deepest memory becomes LUT RAM.
class XilinxDevice : public FPGADevice {
public:
    XilinxDevice();

    void setupZynq7() { setupFamily("Zynq7"); }
    void setupKintexUltrascale() { setupFamily("Kintex Ultrascale"); }
    void setupVirtexUltrascale() { setupFamily("Virtex Ultrascale"); }
};

} // namespace tsvl::scl::arch::xilinx
