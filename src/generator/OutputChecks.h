#pragma once

#include "generator/GeneratorSettings.h"

#include <functional>

/// Refuses, before anything is written, an output whose folder cannot be written, naming its setting. What else stands
/// in the way of the files is checked once all of them are known, and again before they are put in place.
void checkOutputs(const GeneratorSettings& settings);

/// Runs `write`, which writes into the place that `setting` chose, and names the setting in its errors: also where the
/// configuration gives it, unless it is a default.
void writeOutput(const tsvl::utils::OutputSetting& setting, const std::function<void()>& write);

/// Runs `write`, the export, and names the setting that chose the place of a file it could not write.
void writeVhdlOutput(const GeneratorSettings& settings, const std::function<void()>& write);
