#include "tsvl/scl/arch/xilinx/XilinxDevice.h"

#include "tsvl/scl/arch/xilinx/BUFG.h"
#include "tsvl/scl/arch/xilinx/BlockramUltrascale.h"
#include "tsvl/scl/arch/xilinx/XilinxLutram.h"

namespace tsvl::scl::arch::xilinx {

XilinxDevice::XilinxDevice()
    : FPGADevice({.vendor = "xilinx",
                  .defaultFamily = "Zynq7",
                  .features = {{"Lutram7Series", addMemory<Lutram7Series>},
                               {"LutramUltrascale", addMemory<LutramUltrascale>},
                               {"BlockramUltrascale", addMemory<BlockramUltrascale>},
                               {"BUFG", addPattern<BUFGPattern>}},
                  .families = {{"Zynq7",
                                "XC7Z100-3FFG900I",
                                R"(XC7Z(\d\d\d)S?-(L?)(\d)(CL|SB|FB|FF)(V|G)(\d\d\d)(C|E|I))",
                                {"Lutram7Series", "BUFG"}},
                               {"Kintex Ultrascale",
                                "XCKU035-1FBVA900C",
                                R"(XCKU(\d\d\d)-(L|H)?(\d)(F|S)(F|L|B)(V|G)A(\d?\d\d\d)(C|E|I))",
                                {"LutramUltrascale", "BlockramUltrascale", "BUFG"}},
                               {"Virtex Ultrascale",
                                "XCVU190-1FBVA900C",
                                R"(XCVU(\d\d\d)-(L|H)?(\d)(F|S)(F|L|B)(V|G)A(\d?\d\d\d)(C|E|I))",
                                {"LutramUltrascale", "BlockramUltrascale", "BUFG"}}}}) {}

} // namespace tsvl::scl::arch::xilinx
