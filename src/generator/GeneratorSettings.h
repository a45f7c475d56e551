#pragma once

#include "tsvl/files/OutputSet.h"
#include "tsvl/frontend/ClockConfig.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

/// How long the core is tested with random input. Its defaults are the core's.
struct FuzzingTestSettings {
    uint64_t numBatches = 0;
    uint64_t numCyclesPerBatch = 0;
    bool reportProgress = false;
    /// Where the configuration gives the two counts, for errors; empty for a default.
    std::string numBatchesPlace{};
    std::string numCyclesPerBatchPlace{};
};

/// What a run writes and how long it tests. The design's own parameters are settings of its node groups.
struct GeneratorSettings {
    bool vhdlEnabled = true;
    /// A directory or, with an extension, the one file for all units.
    std::filesystem::path vhdlPath = "vhdl/";
    std::filesystem::path testbenchPath = "vhdl/";
    bool docEnabled = true;
    std::filesystem::path docPath = "doc/";
    bool waveformsEnabled = true;
    std::filesystem::path waveformsPath = "waveforms/";
    /// Without batches there is no fuzzing testbench either.
    FuzzingTestSettings fuzzingTest;
    /// Also names the top entity, the testbenches and some of the tools' files.
    std::string library;
    std::optional<std::filesystem::path> instantiationTemplate;
    std::string synthesisTool = "none";
    /// Never empty once read, and the first has a frequency.
    std::vector<tsvl::ClockConfig> clocks;

    /// Where the configuration gives each setting that places files, to begin the errors that name it: "config value
    /// 'vhdl/path' (line 2)"; empty for a default.
    struct Places {
        std::string vhdlPath;
        std::string testbenchPath;
        std::string instantiationTemplate;
        std::string synthesisTool;
        std::string docPath;
        std::string waveformsPath;
    } places;

    /// Each setting that places files, as the outputs it chose are known by.
    [[nodiscard]] tsvl::utils::OutputSetting vhdlOutput() const {
        return {"vhdl/path", vhdlPath.string(), places.vhdlPath};
    }
    [[nodiscard]] tsvl::utils::OutputSetting testbenchOutput() const {
        return {"vhdl/testbench_path", testbenchPath.string(), places.testbenchPath};
    }
    [[nodiscard]] tsvl::utils::OutputSetting toolOutput() const {
        return {"synthesis_tool", synthesisTool, places.synthesisTool};
    }
    [[nodiscard]] tsvl::utils::OutputSetting templateOutput() const {
        return {"vhdl/instantiation_template_vhdl", instantiationTemplate.value_or("").string(),
                places.instantiationTemplate};
    }
    [[nodiscard]] tsvl::utils::OutputSetting docOutput() const {
        return {"doc/path", docPath.string(), places.docPath};
    }
    [[nodiscard]] tsvl::utils::OutputSetting waveformsOutput() const {
        return {"waveforms/path", waveformsPath.string(), places.waveformsPath};
    }
};
