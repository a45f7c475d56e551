#pragma once

#include <memory>

namespace tsvl {
class TargetTechnology;
}

namespace tsvl::utils {
class ConfigKeys;
class YamlConfigTree;
} // namespace tsvl::utils

namespace tsvl::scl::arch {

/// The FPGA device that a "target_technology" section describes.
[[nodiscard]] std::unique_ptr<TargetTechnology> technologyFromConfig(const utils::YamlConfigTree& config);
/// What `technologyFromConfig` reads, and all that it looks up: in a custom composition, the features of any vendor.
[[nodiscard]] utils::ConfigKeys technologyConfigKeys();

} // namespace tsvl::scl::arch
