#pragma once

#include "tsvl/scl/arch/general/FPGADevice.h"

namespace tsvl::scl::arch::intel {

/// An Agilex, Arria 10, Stratix 10, Cyclone 10 or MAX 10. Only a custom composition has eSRAM.
class IntelDevice : public FPGADevice {
public:
    IntelDevice();
};

} // namespace tsvl::scl::arch::intel
