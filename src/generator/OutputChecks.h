#pragma once

#include "generator/GeneratorSettings.h"

#include <filesystem>
#include <functional>
#include <string_view>

/// Refuses, before anything is written, an output that would replace the configuration file, and one whose folder
/// cannot be written, naming its setting. Files whose names only the writers know are guarded when they are opened.
void checkOutputs(const GeneratorSettings& settings);

/// Runs `write`, which writes into the place that `setting` chose, and names the setting in its errors.
void writeOutput(std::string_view setting, const std::filesystem::path& path, const std::function<void()>& write);

/// Runs `write`, the export, and names the setting that chose the place of a file it could not write.
void writeVhdlOutput(const GeneratorSettings& settings, const std::function<void()>& write);
