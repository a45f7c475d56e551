#pragma once

#include "support/Command.h"
#include "support/Files.h"
#include "tsvl/export/vhdl/VHDLExport.h"
#include "tsvl/simulation/support/ProcessRunner.h"

#include <gtest/gtest.h>

#include <functional>

namespace tsvl::test {

/// VHDL that the design needs but does not bring, such as models of a vendor's primitives.
struct VhdlLibrary {
    std::string name;
    /// Absolute, in the order of analysis.
    std::vector<std::filesystem::path> files;
};

/// Makes them known to GHDL's runs in `directory`. Throws if one does not analyse.
void analyseLibraries(const std::vector<VhdlLibrary>& libraries, const std::filesystem::path& directory);

/// A run of GHDL succeeded and shows none of the problems that leave its exit code at 0.
[[nodiscard]] testing::AssertionResult ranCleanly(const CommandResult& result);

struct ReplayOptions {
    /// The default stimulus sets every input pin and reads every output pin once in each cycle of the design's first
    /// clock, or every 10 ns if it has none.
    size_t cycles = 32;
    uint64_t seed = 1;
    /// In place of its random values: those of the next cycle, in the order in which the input pins were made.
    std::function<std::vector<sim::BitVectorState>()> nextInputs = {};
    /// In place of the default stimulus. Only what it reads is checked.
    SimProcessFactory stimulus = {};
    /// A replay that checks nothing does not pass, unless it is meant to.
    bool expectChecks = true;
    /// GHDL needs far longer for a long run's inline testbench than for its file-based one.
    bool withInlineTestbench = true;

    std::vector<VhdlLibrary> libraries = {};
    /// Below the replay's own temporary directory.
    std::filesystem::path destination = "vhdl";
    std::filesystem::path testbenchDestination = "vhdl";
    /// Runs before the export, to set a library, a formatting, constants and the like.
    std::function<void(vhdl::VHDLExport&)> configure = {};
};

/// Holds a circuit's VHDL against its simulation. It exports the post-processed circuit, records one run as both kinds
/// of testbench, and has GHDL run them through the generated script. The circuit must outlive it.
///
///     GhdlReplay replay(circuit);
///     EXPECT_TRUE(replay.passes());
///     replay.tamper(" xor ", " or ");
///     EXPECT_TRUE(replay.catchesFault());
class GhdlReplay {
public:
    static constexpr const char* INLINE_TESTBENCH = "TB_inline";
    static constexpr const char* FILE_TESTBENCH = "TB_file";

    explicit GhdlReplay(hlim::Circuit& circuit, ReplayOptions options = {});

    /// Both testbenches run to their ends, and nothing reports an error.
    [[nodiscard]] testing::AssertionResult passes() const;
    /// The VHDL is legal, and each testbench on its own stops the script with one of its assertions.
    [[nodiscard]] testing::AssertionResult catchesFault() const;
    /// GHDL's synthesis accepts the design files.
    [[nodiscard]] testing::AssertionResult synthesizes() const;
    /// GHDL accepts a further file, such as the instantiation template, after the design files.
    [[nodiscard]] testing::AssertionResult analyses(const std::filesystem::path& file) const;

    /// Plants a fault: replaces the first `from` in the design files, or in the given file. Throws if there is none.
    void tamper(std::string_view from, std::string_view to) const;
    static void tamper(const std::filesystem::path& file, std::string_view from, std::string_view to);

    [[nodiscard]] const vhdl::VHDLExport& getExport() const { return m_export; }
    /// In the order of analysis.
    [[nodiscard]] std::vector<std::filesystem::path> designFiles() const;
    /// All of them, one after the other.
    [[nodiscard]] std::string designText() const;
    [[nodiscard]] std::filesystem::path testbenchFile(const std::string& name) const {
        return m_export.getTestbenchDestination() / name;
    }

private:
    void simulate(hlim::Circuit& circuit);
    /// Runs a copy of the script that has no line for the given testbenches.
    [[nodiscard]] CommandResult runScriptWithout(const std::vector<std::string>& testbenches) const;
    /// Runs GHDL once the design files are analysed.
    [[nodiscard]] testing::AssertionResult accepts(const std::string& command, const std::string& argument) const;

    ReplayOptions m_options;
    TempDir m_directory;
    ProcessRunner m_runner;
    vhdl::VHDLExport m_export;
};

} // namespace tsvl::test
