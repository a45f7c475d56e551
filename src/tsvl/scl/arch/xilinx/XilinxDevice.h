#pragma once

#include "tsvl/scl/arch/general/FPGADevice.h"

namespace tsvl::scl::arch::xilinx {

/// A device of the families "Zynq7" (the default), "Kintex Ultrascale" and "Virtex Ultrascale". Zynq7 is given no block
/// RAM, so there even the deepest memory becomes LUT RAM.
class XilinxDevice : public FPGADevice {
public:
    XilinxDevice();
};

} // namespace tsvl::scl::arch::xilinx
