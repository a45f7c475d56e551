#include "tsvl/scl/arch/xilinx/BUFG.h"

#include "tsvl/frontend/DesignScope.h"
#include "tsvl/scl/arch/xilinx/Unisim.h"

namespace tsvl::scl::arch::xilinx {

namespace {

constexpr PrimitivePort INPUTS[] = {{"I"}};
constexpr PrimitivePort OUTPUTS[] = {{"O"}};
constexpr PrimitiveDesc DESC{"BUFG", "BUFG", UNISIM_LIBRARY, UNISIM_PACKAGE, INPUTS, OUTPUTS};

} // namespace

BUFG::BUFG() : ClockBuffer(DESC) {}

ClockBuffer* BUFGPattern::createBuffer() const {
    return DesignScope::createNode<BUFG>();
}

} // namespace tsvl::scl::arch::xilinx
