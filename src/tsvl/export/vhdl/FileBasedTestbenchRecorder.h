#pragma once

#include "tsvl/export/vhdl/BaseTestbenchRecorder.h"
#include "tsvl/export/vhdl/TestVectorFile.h"
#include "tsvl/export/vhdl/TestVectorPlayer.h"
#include "tsvl/export/vhdl/TestbenchTime.h"
#include "tsvl/files/OutputFile.h"

#include <optional>

namespace tsvl::vhdl {

/// Records a run of any length into a file of test vectors, beside a testbench of fixed size that replays it, clock
/// edges included. The testbench gets its end only once all of its vectors are written, so that one of a run cut
/// short, by an error or by a signal, is one that no tool reads.
class FileBasedTestbenchRecorder final : public BaseTestbenchRecorder {
public:
    FileBasedTestbenchRecorder(utils::OutputSet& outputs, const AST& ast, sim::Simulator& simulator,
                               const std::filesystem::path& directory, std::string name);
    /// Without `finish`, still completes the files, but reports nothing; while an error unwinds the stack, it leaves
    /// the testbench incomplete instead.
    ~FileBasedTestbenchRecorder() override;

    void finish() override;

    /// The file of test vectors that the recorder of the testbench `name` writes into `directory`.
    [[nodiscard]] static std::filesystem::path vectorPath(const std::filesystem::path& directory,
                                                          const std::string& name) {
        return directory / (name + ".testvectors");
    }

    /// The design error that a clock named `name`, of `frequency`, would raise at power-on, to ask before anything is
    /// written.
    /// `prefix` begins its text: where the configuration gives the period.
    static void checkClock(const std::string& name, const utils::Rational& frequency, std::string_view prefix = {});

    void onPowerOn() override;
    /// A design error once the run is longer than VHDL's TIME can count.
    void onNewTick(const utils::Rational& time) override;
    void onClock(const hlim::Clock* clock, bool level) override;
    void onSimProcOutputRead(const hlim::NodePort& output, const sim::BitVectorState& value) override;

private:
    /// All but the end, which `finish` writes.
    void writeTestbenchVHDL();
    void writeTick(uint64_t picoseconds);
    void writeStimuli();
    void writeChecks();

    utils::OutputSet* m_outputs;
    std::filesystem::path m_vhdlPath;
    std::filesystem::path m_vectorPath;
    TestVectorPlayer m_player;
    std::optional<TestVectorFile> m_vectors;      ///< Never empty, but replaced at power-on.
    std::optional<utils::OutputFile> m_testbench; ///< From power-on until it is complete.
    Picoseconds m_lastTickTime;
};

} // namespace tsvl::vhdl
