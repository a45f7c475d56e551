#pragma once

namespace tsvl::utils {
class YamlConfigTree;
}

/// Prints the warnings of the configuration that are known by now and not yet printed, one "Warning: " line each.
void printConfigWarnings(const tsvl::utils::YamlConfigTree& config);
