#pragma once

#include "generator/GeneratorSettings.h"

#include <functional>

/// Refuses, before anything is written, an output whose folder cannot be written, naming its setting. What else stands
/// in the way of the files is checked once all of them are known, and again before they are put in place.
void checkOutputs(const GeneratorSettings& settings);

/// Runs `write`, which writes the files of `outputs` that `setting` chose, and names in each error of a file the
/// setting that chose the place at fault: also where the configuration gives it, unless it is a default. That is
/// `setting` for its own files; what stands in another setting's folder, such as the record that another run left
/// there, is that setting's, and what stands where no setting put files is named by none.
void writeOutput(const GeneratorSettings& settings, tsvl::utils::OutputSet& outputs,
                 const tsvl::utils::OutputSetting& setting, const std::function<void()>& write);

/// Runs `write`, the export, and names as `writeOutput` does the setting that chose the place at fault.
void writeVhdlOutput(const GeneratorSettings& settings, tsvl::utils::OutputSet& outputs,
                     const std::function<void()>& write);
