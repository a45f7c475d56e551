/*
 * Registers the memories and the clock buffer that Xilinx devices offer, and tells from a part
 * number which family a device belongs to. The constructor hands the base class a table of
 * features and a table of families. A family refers to its features by name and brings its own
 * part number test, built on the two patterns below.
 */
#include "tsvl/scl/arch/xilinx/XilinxDevice.h"

#include "tsvl/scl/arch/xilinx/BUFG.h"
#include "tsvl/scl/arch/xilinx/BlockramUltrascale.h"
#include "tsvl/scl/arch/xilinx/XilinxLutram.h"

namespace tsvl::scl::arch::xilinx {

namespace {

// The vendor's ordering codes: series, device, speed grade, package, pins and temperature.
constexpr auto ZYNQ_7 = R"(XC7Z(\d\d\d)S?-(L?)(\d)(CL|SB|FB|FF)(V|G)(\d\d\d)(C|E|I))";
// The first group is the series letter that parseUltrascaleDeviceString reports: XCKU035-1FBVA900C
// gives K. The letter before the speed grade may be absent, as it is there.
constexpr auto ULTRASCALE = R"(XC(K|V)U(\d\d\d)-(L|H)?(\d)(F|S)(F|L|B)(V|G)A(\d?\d\d\d)(C|E|I))";

// A part number that does not match gives an empty optional, which compares unequal to any letter,
// so the result is false.
bool isKintexUltrascale(const std::string& device) {
    return parseUltrascaleDeviceString(device) == 'K';
}

bool isVirtexUltrascale(const std::string& device) {
    return parseUltrascaleDeviceString(device) == 'V';
}

} // namespace

bool parseZynq7DeviceString(const std::string& device) {
    return matchDeviceString(device, ZYNQ_7).has_value();
}

std::optional<char> parseUltrascaleDeviceString(const std::string& device) {
    return matchDeviceString(device, ULTRASCALE);
}

// The setup methods in the header repeat the family names, and the families repeat the feature
// names, so a rename has to reach both places.
XilinxDevice::XilinxDevice()
    : FPGADevice({.vendor = "xilinx",
                  .defaultFamily = "Zynq7",
                  .features = {{"Lutram7Series", addMemory<Lutram7Series>},
                               {"LutramUltrascale", addMemory<LutramUltrascale>},
                               {"BlockramUltrascale", addMemory<BlockramUltrascale>},
                               {"BUFG", addPattern<BUFGPattern>}},
                  .families = {{"Zynq7", "XC7Z100-3FFG900I", parseZynq7DeviceString, {"Lutram7Series", "BUFG"}},
                               {"Kintex Ultrascale",
                                "XCKU035-1FBVA900C",
                                isKintexUltrascale,
                                {"LutramUltrascale", "BlockramUltrascale", "BUFG"}},
                               {"Virtex Ultrascale",
                                "XCVU190-1FBVA900C",
                                isVirtexUltrascale,
                                {"LutramUltrascale", "BlockramUltrascale", "BUFG"}}}}) {}

} // namespace tsvl::scl::arch::xilinx
