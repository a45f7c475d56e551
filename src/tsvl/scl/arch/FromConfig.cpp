#include "tsvl/scl/arch/FromConfig.h"

#include "tsvl/scl/arch/intel/IntelDevice.h"
#include "tsvl/scl/arch/xilinx/XilinxDevice.h"
#include "tsvl/utils/ConfigTree.h"
#include "tsvl/utils/Exceptions.h"

namespace tsvl::scl::arch {

namespace {

std::unique_ptr<FPGADevice> createDevice(const utils::YamlConfigTree& setting) {
    const std::string vendor = setting.as<std::string>();
    if (vendor == "intel")
        return std::make_unique<intel::IntelDevice>();
    if (vendor == "xilinx")
        return std::make_unique<xilinx::XilinxDevice>();
    TSVL_DESIGN_FAIL(setting.placePrefix() + "Unknown target technology vendor: " + vendor);
}

} // namespace

std::unique_ptr<TargetTechnology> technologyFromConfig(const utils::YamlConfigTree& config) {
    std::unique_ptr<FPGADevice> device = createDevice(config["vendor"]);
    device->fromConfig(config);
    return device;
}

utils::ConfigKeys technologyConfigKeys() {
    utils::ConfigKeys features;
    for (const std::string_view key : intel::IntelDevice().featureKeys())
        features.with(key);
    for (const std::string_view key : xilinx::XilinxDevice().featureKeys())
        features.with(key);
    utils::ConfigKeys keys{"vendor", "family", "device"};
    return keys.with("custom_composition", std::move(features));
}

} // namespace tsvl::scl::arch
