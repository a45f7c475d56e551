/*
 * Turns short YAML settings into a target technology and compares its vendor, family, device and
 * memory kinds, or the error, with tables. describeTarget() squeezes the result into one line, so
 * that a table row is a pair of strings. The rows show an order of precedence: a custom
 * composition comes first, then the device string, then the family, and without all three the
 * vendor's default device is taken.
 */
#include "tsvl/scl/arch/FromConfig.h"

#include "support/Errors.h"
#include "tsvl/config/ConfigTree.h"
#include "tsvl/scl/arch/general/FPGADevice.h"
#include "tsvl/utils/Exceptions.h"

#include <gtest/gtest.h>

namespace tsvl::test {
namespace {

/// "vendor|family|device|kind kind ".
std::string describeTarget(const std::string& entries) {
    // The braces make the entries a YAML flow mapping, which permits the trailing comma that empty
    // settings leave.
    const auto technology = scl::arch::technologyFromConfig(utils::YamlConfigTree::fromText('{' + entries + '}'));
    // Refers into technology, which must stay alive while it is read.
    const auto& device = dynamic_cast<const scl::arch::FPGADevice&>(*technology);
    std::string text = device.getVendor() + '|' + device.getFamily() + '|' + device.getDevice() + '|';
    // Each name is followed by a blank, so rows with memories end in one.
    for (const auto& kind : device.getEmbeddedMemoryList().getMemories())
        text += kind->getDesc().memoryName + ' ';
    return text;
}

TEST(TargetDevice, IsSetUpFromCompositionDeviceOrFamily) {
    using Cases = std::vector<std::pair<std::string, std::string>>;
    // A device string brings its own family, even against the one given: 1SX280HU2F50E1VGAS turns
    // Arria 10 into Stratix 10. Within Cyclone 10, the 10CL device has M9K where the 10CX has MLAB
    // and M20K. A custom composition takes family and device as written, even f and d, and its
    // memories come in a fixed order whatever the order of the keys.
    const Cases intel = {
        {"", "Cyclone 10|10CX220YF780I5G|MLAB M20K "},
        {"family: Cyclone 10", "Cyclone 10|10CX220YF780I5G|MLAB M20K "},
        {"family: Agilex", "Agilex|AGFA012R24B1E1V|MLAB M20K "},
        {"family: Arria 10", "Arria 10|10AX115U1F45I1SG|MLAB M20K "},
        {"family: Stratix 10", "Stratix 10|1SG10MLN1F74I1VG|MLAB M20K "},
        {"family: MAX 10", "MAX 10|10M50DAF672I6|M9K "},
        {"device: 10CL025YU256C8G", "Cyclone 10|10CL025YU256C8G|M9K "},
        {"device: 10M08SAE144C8G", "MAX 10|10M08SAE144C8G|M9K "},
        {"device: 10AT090N2F40E2LGES", "Arria 10|10AT090N2F40E2LGES|MLAB M20K "},
        {"device: AGIB027R29A1E2VR0", "Agilex|AGIB027R29A1E2VR0|MLAB M20K "},
        {"family: Arria 10, device: 1SX280HU2F50E1VGAS", "Stratix 10|1SX280HU2F50E1VGAS|MLAB M20K "},
        {"custom_composition: {eSRAM: true, M20K: true, M9K: true, MLAB: true}", "||MLAB M9K M20K eSRAM "},
        {"family: f, device: d, custom_composition: {eSRAM: true, MLAB: false}", "f|d|eSRAM "},
        {"family: MAX 10, custom_composition: {}", "MAX 10||"},
    };
    // BUFG is no memory and so does not appear. Both kinds of LUT memory share the name RAM64,
    // which is why it can be listed twice.
    const Cases xilinx = {
        {"", "Zynq7|XC7Z100-3FFG900I|RAM64 "},
        {"family: Kintex Ultrascale", "Kintex Ultrascale|XCKU035-1FBVA900C|RAM64 RAMBxE2 "},
        {"family: Virtex Ultrascale", "Virtex Ultrascale|XCVU190-1FBVA900C|RAM64 RAMBxE2 "},
        {"family: Virtex Ultrascale, device: XC7Z007S-L1CLG225I", "Zynq7|XC7Z007S-L1CLG225I|RAM64 "},
        {"family: Zynq7, device: XCKU115-L1FLVA1517I", "Kintex Ultrascale|XCKU115-L1FLVA1517I|RAM64 RAMBxE2 "},
        {"device: XCVU095-H1FFVA2104E", "Virtex Ultrascale|XCVU095-H1FFVA2104E|RAM64 RAMBxE2 "},
        {"device: d, custom_composition: {BlockramUltrascale: true, BUFG: true}", "|d|RAMBxE2 "},
        {"custom_composition: {BlockramUltrascale: true, LutramUltrascale: true, Lutram7Series: true}",
         "||RAM64 RAM64 RAMBxE2 "},
    };
    for (const auto& [vendor, cases] : {std::pair<std::string, Cases>{"intel", intel}, {"xilinx", xilinx}})
        for (const auto& [settings, expected] : cases)
            EXPECT_EQ(describeTarget("vendor: " + vendor + ", " + settings), vendor + '|' + expected) << settings;
}

TEST(TargetDevice, RefusesWhatItDoesNotKnow) {
    // Names are compared with their case and device strings in full, so one letter too many, as in
    // 10AX115U1F45I1SGX, is refused. The string with a million extra characters has to end in the
    // same error, where a recursive matcher could run out of stack.
    const std::pair<std::string, std::string> cases[] = {
        {"family: Agilex", "non optional config value not found"},
        {"vendor: Intel", "Unknown target technology vendor: Intel"},
        {"vendor: intel, family: cyclone 10", "The device family cyclone 10 is not among the supported"},
        {"vendor: intel, device: 10AX115U1F45I1SGX", "The device string 10AX115U1F45I1SGX does not match"},
        {"vendor: intel, device: 10m50daf672i6", "The device string 10m50daf672i6 does not match"},
        {"vendor: intel, device: XC7Z100-3FFG900I", "The device string XC7Z100-3FFG900I does not match"},
        {"vendor: intel, device: AGFA012R24B1E1V" + std::string(1'000'000, 'x'), "does not match"},
        {"vendor: xilinx, family: Kintex UltraScale", "The device family Kintex UltraScale is not among the supported"},
        {"vendor: xilinx, device: XC7K325T-2FFG900C", "The device string XC7K325T-2FFG900C does not match"},
        {"vendor: xilinx, device: XCKU5P-2FFVB676E", "The device string XCKU5P-2FFVB676E does not match"},
        {"vendor: xilinx, device: XC7Z100-3FFG900IES", "The device string XC7Z100-3FFG900IES does not match"},
        {"vendor: intel, custom_composition: {M20K: many}", "many"},
        {"vendor: intel, custom_composition: [M20K]", "custom_composition"},
    };
    for (const auto& [settings, message] : cases)
        EXPECT_ERROR(std::runtime_error, message, describeTarget(settings));
}

} // namespace
} // namespace tsvl::test
