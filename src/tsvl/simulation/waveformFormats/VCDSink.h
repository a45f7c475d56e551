#pragma once

#include "tsvl/simulation/WaveformRecorder.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tsvl::utils {
class OutputSet;
}

namespace tsvl::sim {

class VCDFile;

/// Writes the tracked signals, and the clocks and resets that the circuit has when the sink is made, as a Value Change
/// Dump. The file grows while the simulation runs; `finish` completes it.
class VCDSink final : public WaveformRecorder {
public:
    /// Writes files of `outputs`. A log file is created if one is named, and stays empty. Throws a FileError naming a
    /// file that cannot be opened.
    VCDSink(utils::OutputSet& outputs, hlim::Circuit& circuit, Simulator& simulator,
            const std::filesystem::path& fileName,
            const std::optional<std::filesystem::path>& logFileName = std::nullopt);
    /// The same, with files that are a set of their own: each takes its place once it is written in full.
    VCDSink(hlim::Circuit& circuit, Simulator& simulator, const std::filesystem::path& fileName,
            const std::optional<std::filesystem::path>& logFileName = std::nullopt);
    ~VCDSink() override;

    /// Closes the file, to which nothing is added any more, and lets its set put it in place. Throws a runtime error
    /// naming it unless it was written in full. The destructor of a sink with a set of its own closes it too, unless
    /// an error unwinds the stack, but cannot tell.
    void finish();

    /// Throws a design error whose text begins with `prefix` unless the file's picoseconds show every edge of a clock
    /// of `frequency` at a time of its own: half its period must be at least 1 ps.
    static void checkClock(const std::string& name, const utils::Rational& frequency, std::string_view prefix = {});

    void onClock(const hlim::Clock* clock, bool level) override { writeLevel(m_clocks, clock, level); }
    void onReset(const hlim::Clock* clock, bool level) override { writeLevel(m_resets, clock, level); }

private:
    struct Module;

    /// A clock or reset pin.
    struct Line {
        const hlim::Clock* clock;
        std::string code; ///< Empty until the header is written.
    };

    struct Files {
        std::unique_ptr<utils::OutputSet> own;
        std::unique_ptr<VCDFile> vcd;
    };
    static Files openFiles(utils::OutputSet* outputs, const std::filesystem::path& fileName,
                           const std::optional<std::filesystem::path>& logFileName);
    VCDSink(Files files, hlim::Circuit& circuit, Simulator& simulator);

    void initialize() override;
    void signalChanged(size_t id) override;
    void advanceTick(const utils::Rational& time) override;

    void assignCodes();
    [[nodiscard]] Module buildModuleTree() const;
    void declareModule(const Module& module);
    void declareSignals(const Module& module, bool hidden);
    void declareLines();
    void dumpLines();
    void writeLevel(const std::vector<Line>& lines, const hlim::Clock* clock, bool level);

    std::unique_ptr<utils::OutputSet> m_ownOutputs; ///< Those of a sink used on its own.
    std::unique_ptr<VCDFile> m_vcdFile;
    std::vector<std::string> m_id2code;
    std::vector<Line> m_clocks;
    std::vector<Line> m_resets;
};

} // namespace tsvl::sim
