/*
 * Turns the configuration of a target technology into a device: the vendor's name picks a row of a
 * table, whose function makes the device, and the device then reads the remaining settings itself.
 * The list of accepted keys comes from the same table, so a new vendor needs just a new row.
 */
#include "tsvl/scl/arch/FromConfig.h"

#include "tsvl/config/ConfigTree.h"
#include "tsvl/scl/arch/intel/IntelDevice.h"
#include "tsvl/scl/arch/xilinx/XilinxDevice.h"
#include "tsvl/utils/Exceptions.h"
#include "tsvl/utils/Text.h"

#include <algorithm>

namespace tsvl::scl::arch {

namespace {

// Gives the constructors of different device classes one function type, which the table can hold.
template<class Device>
std::unique_ptr<FPGADevice> make() {
    return std::make_unique<Device>();
}

/// Every vendor, by its name in the configuration.
constexpr struct Vendor {
    std::string_view name;
    std::unique_ptr<FPGADevice> (*make)();
} VENDORS[] = {{"intel", make<intel::IntelDevice>}, {"xilinx", make<xilinx::XilinxDevice>}};

std::unique_ptr<FPGADevice> createDevice(const utils::YamlConfigTree& setting) {
    const std::string vendor = setting.as<std::string>();
    // The name must match exactly, including its case.
    if (const auto* found = std::ranges::find(VENDORS, vendor, &Vendor::name); found != std::end(VENDORS))
        return found->make();
    TSVL_DESIGN_FAIL(setting.placePrefix() + "Unknown target technology vendor: " + utils::printable(vendor));
}

} // namespace

std::unique_ptr<TargetTechnology> technologyFromConfig(const utils::YamlConfigTree& config) {
    std::unique_ptr<FPGADevice> device = createDevice(config["vendor"]);
    device->fromConfig(config);
    return device;
}

utils::ConfigKeys technologyConfigKeys() {
    utils::ConfigKeys features;
    // These devices are made just to be asked for their feature keys, and are never configured.
    for (const Vendor& vendor : VENDORS)
        for (const std::string_view key : vendor.make()->featureKeys())
            features.with(key);
    utils::ConfigKeys keys{"vendor", "family", "device"};
    return keys.with("custom_composition", std::move(features));
}

} // namespace tsvl::scl::arch
