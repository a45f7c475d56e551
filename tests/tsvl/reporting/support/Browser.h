#pragma once

#include "support/Command.h"

namespace tsvl::test {

/// Runs the steps that browse.py describes in headless Chromium; paths are relative to `directory`.
[[nodiscard]] CommandResult browse(const std::filesystem::path& directory, std::vector<std::string> steps);

} // namespace tsvl::test
