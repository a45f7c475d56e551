#pragma once

#include <memory>

namespace tsvl {
class TargetTechnology;
}

namespace tsvl::utils {
class YamlConfigTree;
}

namespace tsvl::scl::arch {

/// The FPGA device that a "target_technology" section describes.
[[nodiscard]] std::unique_ptr<TargetTechnology> technologyFromConfig(const utils::YamlConfigTree& config);

} // namespace tsvl::scl::arch
