#pragma once

#include "generator/GeneratorSettings.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

/// Refuses, before anything is written, an output that would replace the configuration file, and one whose folder
/// cannot be written, naming its setting. Files whose names only the writers know are guarded when they are opened.
void checkOutputs(const GeneratorSettings& settings);

/// Every file that a run writes, each with the setting that placed it, so that all can be checked before the first is
/// written.
class OutputPlan {
public:
    /// `setting` is the key, and `value` what it says: "vhdl/path", "vhdl/".
    void add(std::filesystem::path file, std::string setting, std::string value);
    /// Throws, naming both settings, if two files are one, if one is the configuration file or an early output such
    /// as the trace (which is then not written), if one is named as a folder, or if one is a folder that another is
    /// written into.
    void check() const;

private:
    struct Entry {
        std::filesystem::path file;
        std::string setting;
        std::string value;
    };
    [[nodiscard]] static std::string describe(const Entry& entry);

    std::vector<Entry> m_entries;
};

/// Runs `write`, which writes into the place that `setting` chose, and names the setting in its errors.
void writeOutput(std::string_view setting, const std::filesystem::path& path, const std::function<void()>& write);

/// Runs `write`, the export, and names the setting that chose the place of a file it could not write.
void writeVhdlOutput(const GeneratorSettings& settings, const std::function<void()>& write);
